/*
 * Scores air time in small steps and banks it after a quiet spell. Each frame `onUpdate` takes the
 * car's air state, refreshes the drift scorer, casts the ground ray if a jump could score and
 * passes the result to `scoreStep`. That either adds points, time and bonus or counts quiet time
 * until `SuccessfulJump` announces the jump and clears its run. The bonus outlives the bank and
 * waits for `takeJumpBonus`. Scoring sets the drift scorer's `stopdrift`, which is not cleared
 * here.
 */
#include "play/JumpPointHandler.h"

#include "gameplay/GameManager.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/CarController.h"
#include "play/DriftPointController.h"
#include "play/UIHandler.h"

sk::Ref<JumpPointHandler> JumpPointHandler::Instance;

void JumpPointHandler::describe(sk::Describe<JumpPointHandler>& d) {
    d.field("minJumpSpeed", &JumpPointHandler::minJumpSpeed)
        .field("jumpSuccessTime", &JumpPointHandler::jumpSuccessTime)
        .field("jumpmultiplyRate", &JumpPointHandler::jumpmultiplyRate)
        .field("jumpmaxMultiply", &JumpPointHandler::jumpmaxMultiply)
        .field("jumpincrement", &JumpPointHandler::jumpincrement)
        .field("jumpMultiplier", &JumpPointHandler::jumpMultiplier)
        .field("currentjumpPoints", &JumpPointHandler::currentjumpPoints)
        .field("currentjumpTime", &JumpPointHandler::currentjumpTime)
        .field("jumping", &JumpPointHandler::jumping)
        .field("grounded", &JumpPointHandler::grounded)
        .field("jumpbonuspoints", &JumpPointHandler::jumpbonuspoints)
        .field("groundRayHeight", &JumpPointHandler::groundRayHeight)
        .staticField("Instance", &JumpPointHandler::Instance);
}

// Instance is set here and not at creation, so users must allow for null before the first frame.
// The first multiplier threshold is taken from the configured rate, replacing the field's default
// of 5.
void JumpPointHandler::onFirstFrame() {
    Instance = sk::refTo(this);
    countedLastJump = true;
    jumpMultiplier = 1;
    jumplastMultiply = jumpmultiplyRate;
}

void JumpPointHandler::onUpdate() {
    // The car's state as of its latest physics step, for this scorer and the drift scorer alike.
    if (const auto* car = object().getComponent<sk::CarController>()) jumping = car->inAirStretch();
    DriftPointController* drift = DriftPointController::Instance.get();
    if (drift) drift->followCar();
    // The ground ray only matters to a jump that can score: otherwise `grounded` keeps the
    // answer of the last ray cast.
    const bool couldScore = jumping && vehicleSpeed() > minJumpSpeed && !(drift && drift->drifting);
    scoreStep(time().deltaTime, couldScore ? castGroundRay() : grounded);
}

bool JumpPointHandler::castGroundRay() const {
    sk::PhysicsWorld* world = sk::PhysicsWorld::find(runtime());
    // With no physics world the car counts as off the ground, so a jump can still score.
    if (!world) return false;
    // The world's down expressed in the car's frame, then used as a world direction: straight
    // down for an upright car.
    const glm::vec3 direction = glm::inverse(object().rotation()) * glm::vec3(0.f, -1.f, 0.f);
    // The car's own colliders are not ground.
    const glm::vec3 origin = object().position() + object().up() * groundRayHeight;
    return world->raycast(origin, direction, kGroundRayLength, nullptr, &object());
}

// A missing manager or car reads as speed 0, which keeps a jump from scoring while minJumpSpeed is
// 0 or more.
float JumpPointHandler::vehicleSpeed() const {
    GameManager* gm = GameManager::instance.get();
    sk::CarController* car = gm ? gm->ActiveCarPlayer.get() : nullptr;
    return car ? car->speed : 0.f;
}

void JumpPointHandler::scoreStep(float dt, bool rayHit) {
    grounded = rayHit;
    UIHandler* ui = UIHandler::Instance.get();
    DriftPointController* drift = DriftPointController::Instance.get();
    const bool carDrifting = drift && drift->drifting;

    if (jumping && vehicleSpeed() > minJumpSpeed && !grounded && !carDrifting) {
        countedLastJump = false;
        if (drift) drift->stopdrift = true;
        currentjumpPoints += jumpincrement * dt;
        currentjumpTime += dt;
        // Each scoring step restarts the quiet time, so hops separated by less than
        // jumpSuccessTime run on as one jump with their points and time added up.
        jumpSuccessCounter = 0.f;
        // At the default 5 points a second the bonus starts after about 4 seconds in the air, so a
        // 6 second jump earns 30 points and a bonus of about 10.
        if (currentjumpPoints > 20.f) {
            jumpbonuspoints += jumpincrement * dt;
            if (ui) setText(ui->totalJumpPoints, UIHandler::bonusText(jumpbonuspoints));
        }
        // The threshold moves up by one rate per step: at a rate of 5 the multiplier becomes 2
        // just past 5 seconds and 3 just past 10. The points added above do not use it.
        if (jumpMultiplier < jumpmaxMultiply && currentjumpTime > jumplastMultiply) {
            jumpMultiplier += 1;
            jumplastMultiply += jumpmultiplyRate;
        }
        if (ui) {
            setText(ui->JumpStatus, "Jump !");
            setText(ui->JumpQuality, "");
            setText(ui->DriftQuality, "");
            ui->JumpUI();
        }
        return;
    }

    // The step that brings the counter up to jumpSuccessTime still returns here; banking follows
    // on the next call. After that countedLastJump blocks a second bank until a new jump scores.
    if (jumpSuccessCounter < jumpSuccessTime) {
        jumpSuccessCounter += dt;
        return;
    }
    if (countedLastJump) return;
    countedLastJump = true;
    SuccessfulJump();
    if (ui) {
        setText(ui->JumpStatus, "");
        ui->JumpUI();
    }
}

void JumpPointHandler::SuccessfulJump() {
    if (currentjumpPoints <= 0.f) return;
    // At the default rate, more than 50 points takes over 10 seconds of scored air time.
    const char* quality = currentjumpPoints > 50.f ? "Awesome jump" : "Good jump";
    if (UIHandler* ui = UIHandler::Instance.get())
        startSequence(ui->ShowJumpQualityInfo(quality, sk::Color{0.f, 1.f, 0.f, 1.f}));
    currentjumpPoints = 0.f;
    currentjumpTime = 0.f;
    jumpMultiplier = 1;
    jumplastMultiply = jumpmultiplyRate;
}
