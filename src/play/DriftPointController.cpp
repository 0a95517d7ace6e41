/*
 * Runs a small state machine once per frame: take the car's drift state, then either add to the
 * current drift or count the time since it ended. A drift is banked once, when that count reaches
 * driftSuccessTime, and the scorer then idles until the next one. `countedLastDrift` tells the
 * waiting state from the idle one, and the same step chooses the car's drag.
 */
#include "play/DriftPointController.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/CarController.h"
#include "play/UIHandler.h"

#include <cmath>

sk::Ref<DriftPointController> DriftPointController::Instance;

void DriftPointController::describe(sk::Describe<DriftPointController>& d) {
    d.field("drifting", &DriftPointController::drifting)
        .field("stopdrift", &DriftPointController::stopdrift)
        .field("minDriftSpeed", &DriftPointController::minDriftSpeed)
        .field("driftSuccessTime", &DriftPointController::driftSuccessTime)
        .field("multiplyRate", &DriftPointController::multiplyRate)
        .field("maxMultiply", &DriftPointController::maxMultiply)
        .field("driftincrement", &DriftPointController::driftincrement)
        .field("driftDrag", &DriftPointController::driftDrag)
        .field("driftMultiplier", &DriftPointController::driftMultiplier)
        .field("totalDriftPoints", &DriftPointController::totalDriftPoints)
        .field("currentDriftPoints", &DriftPointController::currentDriftPoints)
        .field("currentDriftTime", &DriftPointController::currentDriftTime)
        .field("bonuspoints", &DriftPointController::bonuspoints)
        .staticField("Instance", &DriftPointController::Instance);
}

void DriftPointController::onCreate() { Instance = sk::refTo(this); }

void DriftPointController::onFirstFrame() {
    carControl = object().getRef<sk::CarController>();
    rigid = object().getRef<sk::Rigidbody>();
    countedLastDrift = true;
    driftMultiplier = 1;
    lastMultiply = multiplyRate;
}

void DriftPointController::onUpdate() {
    followCar();
    scoreStep(time().deltaTime);
}

void DriftPointController::followCar() {
    // Looks the car up afresh instead of using carControl, which is empty until onFirstFrame, so
    // another scorer may call this earlier.
    if (const auto* car = object().getComponent<sk::CarController>()) drifting = car->isDrifting();
}

void DriftPointController::setDrag(float drag) {
    if (auto* body = rigid.get()) body->drag = drag;
}

void DriftPointController::scoreStep(float dt) {
    UIHandler* ui = UIHandler::Instance.get();
    // Without a body the speed is 0, which fails the speed test for any minimum of 0 or more. The
    // default minimum of 10 mph is about 4.5 metres per second.
    const float speed = rigid ? glm::length(rigid->velocity) * kMphPerMetrePerSecond : 0.f;

    if (drifting && speed > minDriftSpeed && !stopdrift) {
        if (ui) {
            setText(ui->driftStatus, "Drift !");
            setText(ui->DriftQuality, "");
            setText(ui->JumpQuality, "");
        }
        countedLastDrift = false;
        currentDriftPoints += driftincrement * dt;
        currentDriftTime += dt;
        // Restarting the count means that a slide resumed before driftSuccessTime runs out extends
        // the same drift instead of starting a new one.
        driftSuccessCounter = 0.f;
        // At the default 5 points per second the bonus starts to grow after about 4 seconds of
        // drifting.
        if (currentDriftPoints > 20.f) bonuspoints += driftincrement * dt;
        // The threshold moves up with each step: with a rate of 5 the multiplier becomes 2 just
        // after 5 seconds and 3 just after 10, up to maxMultiply.
        if (driftMultiplier < maxMultiply && currentDriftTime > lastMultiply) {
            driftMultiplier += 1;
            lastMultiply += multiplyRate;
        }
        if (ui) ui->DriftRaceUI();
        setDrag(driftDrag);
        return;
    }

    // The counter is not cleared after banking, so later steps land here again and leave at the
    // idle check until a new drift zeroes it.
    if (driftSuccessCounter >= driftSuccessTime) {
        if (countedLastDrift) return; // idle: nothing at all, the drag stays as it was
        countedLastDrift = true;
        if (ui) setText(ui->driftStatus, "");
        SuccessfulDrift();
        if (ui) ui->DriftRaceUI();
    } else {
        driftSuccessCounter += dt;
    }
    if (carControl && carControl->isGrounded) setDrag(kGroundedDrag);
}

void DriftPointController::SuccessfulDrift() {
    if (currentDriftPoints <= 0.f) return;
    const char* quality = currentDriftPoints > 50.f ? "Excellent Drift" : "Good drift";
    // The message (and the payment of the bonus a second later) belongs to this vehicle: it
    // stops if the vehicle goes away during the wait.
    if (UIHandler* ui = UIHandler::Instance.get())
        startSequence(ui->ShowDriftQualityInfo(quality, sk::Color{0.f, 1.f, 0.f, 1.f}));
    // Whole points are banked and the fraction is dropped: 37.8 adds 37. `bonuspoints` is left
    // alone, since its payment comes later with the message.
    totalDriftPoints += std::trunc(currentDriftPoints);
    currentDriftPoints = 0.f;
    currentDriftTime = 0.f;
    driftMultiplier = 1;
    lastMultiply = multiplyRate;
}
