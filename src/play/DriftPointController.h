#pragma once
// Drift scoring on the player's vehicle: turns sideways sliding into drift points, banks a drift
// once the car has stopped drifting for a while, pays its bonus through the HUD's drift message
// and keeps the car's linear drag high while drifting and low otherwise.
#include "gameplay/EventScores.h"
#include "play/UIHandler.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

#include <utility>

namespace sk {
class CarController;
class Rigidbody;
} // namespace sk

class DriftPointController : public sk::Component, public DriftScore, public DriftReadout {
public:
    void resetTotal() override { totalDriftPoints = 0.f; }
    float driftPointsNow() const override { return currentDriftPoints; }
    float driftBonusNow() const override { return bonuspoints; }
    int driftMultiplierNow() const override { return driftMultiplier; }
    float driftTotalNow() const override { return totalDriftPoints; }
    float takeDriftBonus() override { return std::exchange(bonuspoints, 0.f); }
    void resumeDriftScoring() override { stopdrift = false; }

    static sk::Ref<DriftPointController> Instance;

    bool drifting = false;  // the car's drift state, taken from it each frame
    bool stopdrift = false; // set while a jump is being scored
    sk::Ref<sk::CarController> carControl;
    float minDriftSpeed = 10.f;   // mph, must be exceeded
    float driftSuccessTime = 3.f; // seconds without drifting before the drift is banked
    float multiplyRate = 5.f;     // seconds of drift time per multiplier step
    int maxMultiply = 10;
    float driftincrement = 5.f;   // points (and bonus) per second
    // Linear drag on the car while it drifts. The player cars set a low one in content: the
    // car's own slide model carries the speed through a drift.
    float driftDrag = kDriftingDrag;
    int driftMultiplier = 1;
    float totalDriftPoints = 0.f;
    float currentDriftPoints = 0.f;
    float currentDriftTime = 0.f;
    float bonuspoints = 0.f;

    void onCreate() override;
    void onFirstFrame() override;
    void onUpdate() override;

    // One scoring step of `dt` seconds of game time (the per-frame call uses the frame's delta).
    void scoreStep(float dt);
    // `drifting` := the drift state of the car on this object as of its latest physics step
    // (kept when there is no car). The per-frame call does it before scoring; jump scoring asks
    // for it too, so it never sees last frame's state whichever of the two runs first.
    void followCar();

    // Read-only views of the private state, for the HUD's tests and scenarios.
    float lastMultiplyValue() const { return lastMultiply; }
    float successCounter() const { return driftSuccessCounter; }
    bool lastDriftCounted() const { return countedLastDrift; }

    static constexpr float kMphPerMetrePerSecond = 2.237f;
    static constexpr float kDriftingDrag = 0.5f;
    static constexpr float kGroundedDrag = 0.025f;

    static void describe(sk::Describe<DriftPointController>& d);

private:
    void SuccessfulDrift();
    void setDrag(float drag);

    sk::Ref<sk::Rigidbody> rigid;
    float lastMultiply = 5.f;
    float driftSuccessCounter = 0.f;
    bool countedLastDrift = true;
};
