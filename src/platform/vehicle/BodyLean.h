#pragma once
// The visible body of a car leaning on its springs (see BodyLeanModel): on a child object that
// carries the body's meshes, it turns that object about `pivot` (in the car's frame: the roll
// centre, low in the middle of the car) by the lean the car's acceleration asks for. The car is
// the CarController on a parent (or `car`); its acceleration is read from its body's velocity at
// each physics step. Only this object moves: the car's body, its colliders and its wheels are
// the physics' and stay as they are. With no car, or a car without a body, or switched off, it stands upright.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/vehicle/BodyLeanModel.h"

#include <glm/glm.hpp>

namespace sk {

class CarController;

class BodyLean : public Component {
public:
    Ref<CarController> car;        // empty: the car on a parent
    glm::vec3 pivot{0.f, 0.35f, 0.f};
    float rollPerG = 4.f;
    float pitchPerG = 3.f;
    float maxRoll = 4.f;           // degrees
    float maxPitch = 3.f;          // degrees
    float frequency = 1.6f;        // Hz
    float damping = 0.6f;

    float roll() const { return model_.roll(); }
    float pitch() const { return model_.pitch(); }

    void onEnable() override;
    void onDisable() override; // upright again
    void onLateUpdate() override;

private:
    CarController* target() const;
    void pose();
    BodyLeanModel model_;
    glm::vec3 lastVelocity_{0.f};
    double lastStep_ = -1.0; // game time of the physics step the velocity is from; < 0: none yet
    glm::vec3 accel_{0.f};   // world m/s^2 over the latest physics step
};

} // namespace sk
