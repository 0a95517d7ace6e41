#pragma once
// Brake lights of a vehicle. Every frame it lights its own renderer (optional) and then, after
// that, tints `brakeMaterial` (optional, set by content: the brake-light material of the car's
// body): its "_EmissionColor" is red while the car's brake input is 0.1 or more and black
// otherwise.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Render.h"

#include <glm/glm.hpp>

namespace sk {

class CarController;
class MeshRenderer;

class BrakeLight : public Component {
public:
    Ref<CarController> car;             // empty: the car on this object or a parent, else the player's
    Ref<MeshRenderer> lightRenderer;    // optional own lights
    MaterialRef brakeMaterial;          // optional brake-light material, red or black
    glm::vec4 onColor{1.f, 0.f, 0.f, 1.f};
    glm::vec4 offColor{0.f, 0.f, 0.f, 1.f};

    void onUpdate() override;

private:
    CarController* target() const;
};

} // namespace sk
