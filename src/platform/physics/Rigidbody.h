#pragma once
// A rigid body: the object moves by physics. Its colliders are those on its object and on
// children without a body of their own. Fields are read and written directly; the physics step
// picks up changes before it runs and writes velocity and pose back after it.
//
//  - velocity / angularVelocity: world units per second (angular in radians per second).
//  - drag: linear drag; each step v <- v / (1 + drag * dt). 0 means none.
//  - isKinematic: setting it freezes the body where it is (it then follows its transform);
//    clearing it lets the body move again from rest.
//  - freezeRotation: physics never turns the body.
//  - Moving the object's transform from code teleports the body (velocity kept).
#include "platform/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Component {
public:
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    glm::vec3 velocity{0.f};
    glm::vec3 angularVelocity{0.f};
    glm::vec3 centerOfMass{0.f}; // local offset of the centre of mass from the object origin

    // Applied at the next physics step.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Velocity of the body at a world point (including rotation).
    glm::vec3 pointVelocity(const glm::vec3& worldPoint) const;
    // The pose to draw this frame: between the last two physics steps by the frame's fixedAlpha.
    void interpolatedPose(glm::vec3& position, glm::quat& rotation) const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PoseAccess;
    glm::vec3 pendingForce_{0.f}, pendingImpulse_{0.f}, pendingTorque_{0.f}, pendingAngularImpulse_{0.f};
    glm::vec3 prevPos_{0.f}, currPos_{0.f};
    glm::quat prevRot_{1.f, 0.f, 0.f, 0.f}, currRot_{1.f, 0.f, 0.f, 0.f};
    bool hasPose_ = false;
};

} // namespace sk
