#pragma once
// Puts the player's car back on the road when it cannot drive on: below the ground, or on its
// roof or side, for `stuckTime` seconds. It goes back, upright and at rest, to the last place
// where it stood on all four wheels (sampled twice a second), or to where it started.
// Sits on the car beside its CarController; a frozen (kinematic) car is left alone.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class CarRecovery : public sk::Component {
public:
    float stuckTime = 3.f;     // seconds in trouble before the car is put back
    float belowGround = -2.f;  // a car origin below this height is under the map
    float upsideDown = 0.3f;   // the car's up below this (world y) is on its roof or side
    int recoveries = 0;        // how often the car has been put back
    float troubleTime = 0.f;   // seconds in trouble so far

    void onFirstFrame() override;
    void onFixedUpdate() override;
    // Puts the car back now.
    void Recover();

    static void describe(sk::Describe<CarRecovery>& d);

private:
    glm::vec3 safePosition_{0.f};
    glm::quat safeRotation_{1.f, 0.f, 0.f, 0.f};
    float sinceSample_ = 0.f;
};
