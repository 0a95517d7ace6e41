/*
 * Registers the body with the physics world while it is enabled, and collects forces and torques
 * in pending sums that the next step applies and clears. It also answers for the velocity at a
 * point and the pose to draw.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace sk {

void Rigidbody::onEnable() { PhysicsWorld::of(runtime()).addBody(*this); }
void Rigidbody::onDisable() {
    if (auto* w = PhysicsWorld::find(runtime())) w->removeBody(*this);
}

void Rigidbody::addForce(const glm::vec3& f, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force: pendingForce_ += f; break;
    // Multiplied by the mass at the time of the call.
    case ForceMode::Acceleration: pendingForce_ += f * mass; break;
    case ForceMode::Impulse: pendingImpulse_ += f; break;
    // Shows in the field at once; the next step passes it on.
    case ForceMode::VelocityChange: velocity += f; break;
    }
}

void Rigidbody::addTorque(const glm::vec3& t, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: pendingTorque_ += t; break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: pendingAngularImpulse_ += t; break;
    }
}

glm::vec3 Rigidbody::pointVelocity(const glm::vec3& worldPoint) const {
    const glm::vec3 com = object().position() + object().rotation() * (centerOfMass * object().lossyScale());
    // Spin (0, 0, 2) at a point (1, 0, 0) from the centre of mass adds (0, 2, 0).
    return velocity + glm::cross(angularVelocity, worldPoint - com);
}

void Rigidbody::interpolatedPose(glm::vec3& position, glm::quat& rotation) const {
    if (!hasPose_ || isKinematic) {
        position = object().position();
        rotation = object().rotation();
        return;
    }
    const float a = glm::clamp(time().fixedAlpha, 0.f, 1.f);
    position = glm::mix(prevPos_, currPos_, a);
    rotation = glm::slerp(prevRot_, currRot_, a);
}

} // namespace sk
