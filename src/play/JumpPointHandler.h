#pragma once
// Jump scoring on the player's vehicle: scores the time the car spends in the air at speed,
// banks the jump once the car has not been jumping for a while and pays its bonus through the
// HUD's jump message. While it scores a jump, drift scoring is suspended.
#include "play/UIHandler.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

#include <utility>

class JumpPointHandler : public sk::Component, public JumpReadout {
public:
    float jumpPointsNow() const override { return currentjumpPoints; }
    int jumpMultiplierNow() const override { return jumpMultiplier; }
    float takeJumpBonus() override { return std::exchange(jumpbonuspoints, 0.f); }

    static sk::Ref<JumpPointHandler> Instance;

    float minJumpSpeed = 10.f;    // km/h, must be exceeded
    float jumpSuccessTime = 3.f;  // seconds without jumping before the jump is banked
    float jumpmultiplyRate = 5.f; // seconds of jump time per multiplier step
    int jumpmaxMultiply = 10;
    float jumpincrement = 5.f;    // points (and bonus) per second
    int jumpMultiplier = 1;
    float currentjumpPoints = 0.f;
    float currentjumpTime = 0.f;
    bool jumping = false;  // the car is in an air stretch: taken from the car each frame
    bool grounded = false; // the last ground ray hit something (cast only while a jump could score)
    float jumpbonuspoints = 0.f;
    // Where the ground ray starts: this far above the object's origin along its up axis. 0 is
    // the origin itself; a vehicle whose origin sits at road level sets its chassis height, or
    // the ray would start inside the ground and never find it.
    float groundRayHeight = 0.f;

    void onFirstFrame() override;
    void onUpdate() override;

    // One scoring step of `dt` seconds of game time with this frame's ground ray result.
    void scoreStep(float dt, bool rayHit);
    // The ground ray: 3 units from this object (raised by groundRayHeight) along the world's down
    // turned into its frame.
    bool castGroundRay() const;

    float lastMultiplyValue() const { return jumplastMultiply; }
    float successCounter() const { return jumpSuccessCounter; }
    bool lastJumpCounted() const { return countedLastJump; }

    static constexpr float kGroundRayLength = 3.f;

    static void describe(sk::Describe<JumpPointHandler>& d);

private:
    void SuccessfulJump();
    float vehicleSpeed() const;

    float jumplastMultiply = 5.f;
    float jumpSuccessCounter = 0.f;
    bool countedLastJump = true;
};
