#pragma once
// The driving camera: sits behind and above the active player vehicle (or `target`) and follows
// it smoothly, looking at a point above the car. It draws from the car's interpolated pose,
// so it stays smooth between physics steps. It drops back a little as the car speeds up
// (`speedDistance` more at `speedForFullDistance`) and widens its view a touch
// (`speedFieldOfView` more degrees at `speedForFullView`), and never goes below
// `groundClearance` over the ground. Where a solid stands between the car and the camera it
// pulls in quickly to `wallMargin` short of it (and never behind it), and eases back out once
// the way has been clear for a moment, so it neither enters buildings nor jitters against
// walls. A hit of the car shakes it briefly, harder for a harder hit. A jump of more than
// `snapDistance` (a teleport) is followed at once.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/glm.hpp>

namespace sk {

class CarController;
class PhysicsWorld;
class SceneObject;

class ChaseCamera : public Component {
public:
    Ref<SceneObject> target;     // empty: the active player vehicle
    float distance = 6.f;        // metres behind
    float height = 2.2f;         // metres above
    float lookHeight = 1.f;      // the point looked at, above the car origin
    float damping = 6.f;         // position follow rate, 1/s
    float rotationDamping = 4.f; // heading follow rate, 1/s
    float snapDistance = 40.f;
    float speedDistance = 1.5f;          // extra metres behind at speed
    float speedForFullDistance = 160.f;  // km/h
    float groundClearance = 0.6f;        // metres over the ground (or a roof) under the camera
    float wallMargin = 0.6f;             // metres kept short of a solid between car and camera
    float speedFieldOfView = 7.f;        // degrees wider at speed
    float speedForFullView = 160.f;      // km/h
    float shakeStrength = 0.3f;          // metres of shake at a hard hit
    float shakeTime = 0.4f;              // seconds a shake lasts

    void onFirstFrame() override;
    void onLateUpdate() override;

private:
    glm::vec3 clearOfGround(PhysicsWorld* world, glm::vec3 at, const SceneObject* car) const;
    float freeBoom(PhysicsWorld* world, const glm::vec3& focus, const glm::vec3& to, const SceneObject* car) const;
    void pullIn(float free, float wanted, float dt);
    glm::vec3 shake(const CarController* car, float dt);
    void widenView(float kmh, float dt);

    bool snap_ = true;
    glm::vec3 heading_{0.f, 0.f, 1.f};
    glm::vec3 follow_{0.f};  // where the camera would be with nothing in the way
    float extra_ = 0.f;      // the current speed-dependent extra distance
    float boom_ = 0.f;       // metres from the point looked at to the camera
    float clearFor_ = 0.f;   // s the way out has been clear
    int seenImpacts_ = -1;   // the car's hit count last frame
    float shakeLeft_ = 0.f, shakeAmount_ = 0.f, shakeClock_ = 0.f;
    float baseFieldOfView_ = -1.f, fieldOfView_ = 0.f;
};

} // namespace sk
