#pragma once
// Puts the player's car back on the road when it cannot drive on: below the ground, on its
// roof or side, or lying on its belly (no wheel on the ground while the body rests on something
// or is all but still, so neither falling nor in a jump), for `stuckTime` seconds. It goes back, upright and at
// rest, to a place where it stood on all four wheels (sampled twice a second) a couple of
// seconds before the trouble began, so not on the kerb it got stuck on, or to where it started.
// Sits on the car beside its CarController; a frozen (kinematic) car is left alone.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

namespace sk {
class CarController;
}

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class CarRecovery : public sk::Component {
public:
    float stuckTime = 3.f;     // seconds in trouble before the car is put back
    float belowGround = -2.f;  // a car origin below this height is under the map
    float upsideDown = 0.3f;   // the car's up below this (world y) is on its roof or side
    float bellySpeed = 2.f;    // m/s: with no wheel on the ground and slower than this, the car is stuck
    int recoveries = 0;        // how often the car has been put back
    float troubleTime = 0.f;   // seconds in trouble so far

    void onFirstFrame() override;
    void onFixedUpdate() override;
    // Puts the car back now.
    void Recover();

    static void describe(sk::Describe<CarRecovery>& d);

private:
    struct Spot {
        glm::vec3 position{0.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    };
    bool inTrouble() const;
    void sample(const sk::CarController& car);
    Spot safeSpot() const;
    static constexpr int kSpots = 6; // the last three seconds of places on four wheels
    Spot spots_[kSpots];
    int spotCount_ = 0;              // samples taken (the ring holds the latest kSpots)
    float sinceSample_ = 0.f;
    glm::vec3 lastPosition_{0.f};
    bool restart_ = false;
    static constexpr float kTeleportDistance = 10.f; // m in one physics step: no car drives that
};
