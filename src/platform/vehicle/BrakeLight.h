#pragma once
// Brake lights of a vehicle. Every frame it lights its own renderer (optional) and then, after
// that, tints the player's brake-light material: the "_EmissionColor" of
// Player.instance.brakeemission is red while the car's brake input is 0.1 or more and black
// otherwise. The player class and its fields are looked up in the registry by name once; the
// step is skipped when there is no player or no material.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/glm.hpp>

namespace sk {

class CarController;
class Material;
class MeshRenderer;
struct FieldInfo;
struct StaticInfo;
struct TypeInfo;

class BrakeLight : public Component {
public:
    Ref<CarController> car;             // empty: the car on this object or a parent, else the player's
    Ref<MeshRenderer> lightRenderer;    // optional own lights
    glm::vec4 onColor{1.f, 0.f, 0.f, 1.f};
    glm::vec4 offColor{0.f, 0.f, 0.f, 1.f};

    void onUpdate() override;

private:
    CarController* target() const;
    Material* playerBrakeMaterial();

    // Player, Player.instance and Player.brakeemission in the registry, once found.
    const TypeInfo* playerType_ = nullptr;
    const StaticInfo* playerInstance_ = nullptr;
    const FieldInfo* brakeEmission_ = nullptr;
};

} // namespace sk
