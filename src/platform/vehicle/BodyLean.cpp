#include "platform/vehicle/BodyLean.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace sk {

namespace {
// A change of velocity faster than this is a teleport or a crash, not the springs' business.
constexpr float kMostAcceleration = 60.f; // m/s^2
} // namespace

CarController* BodyLean::target() const {
    if (car) return car.get();
    const SceneObject* parent = object().parent();
    return parent ? parent->getComponentInParent<CarController>() : nullptr;
}

void BodyLean::onEnable() {
    model_.reset();
    lastStep_ = -1.0;
    accel_ = glm::vec3(0.f);
    pose();
}

void BodyLean::onDisable() {
    model_.reset();
    pose();
}

void BodyLean::onLateUpdate() {
    CarController* c = target();
    const Rigidbody* rb = c ? c->rigidbody() : nullptr;
    const float dt = time().deltaTime;
    if (!rb) {
        model_.reset();
        pose();
        return;
    }
    // The velocity changes only with a physics step: measured across steps, not frames.
    const double stepTime = time().fixedTime;
    if (lastStep_ >= 0.0 && stepTime > lastStep_) {
        const glm::vec3 a = (rb->velocity - lastVelocity_) / static_cast<float>(stepTime - lastStep_);
        accel_ = glm::length(a) > kMostAcceleration ? glm::vec3(0.f) : a;
    }
    if (stepTime != lastStep_) {
        lastVelocity_ = rb->velocity;
        lastStep_ = stepTime;
    }
    const SceneObject& body = c->object();
    const BodyLeanModel::Settings s{rollPerG, pitchPerG, maxRoll, maxPitch, frequency, damping};
    model_.step(s, dt, glm::dot(accel_, body.right()), glm::dot(accel_, body.forward()));
    pose();
}

// Turned about the pivot: the roll about the forward axis (left side down for a positive roll),
// the pitch about the right axis (nose down for a positive pitch).
void BodyLean::pose() {
    const glm::quat lean = glm::angleAxis(glm::radians(model_.pitch()), glm::vec3(1.f, 0.f, 0.f)) *
                           glm::angleAxis(glm::radians(model_.roll()), glm::vec3(0.f, 0.f, 1.f));
    object().setLocalRotation(lean);
    object().setLocalPosition(pivot - lean * pivot);
}

} // namespace sk
