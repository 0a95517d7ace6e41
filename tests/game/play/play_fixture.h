#pragma once
// A small driving scene for the scorers and the HUD: a HUD with every text, a car with a body
// and both scorers, and a gameplay controller that is never started (its object stays
// inactive) but answers as GameManager.instance with a stand-still car controller.
// ScorersOnTheCourse: both scorers on the physics test course's car, reading its state.
#include "runner/AllTypes.h"
#include "../../platform/physics/physics_course.h"
#include "gameplay/GameManager.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/vehicle/CarController.h"
#include "play/DriftPointController.h"
#include "play/JumpPointHandler.h"
#include "play/UIHandler.h"

#include <gtest/gtest.h>

#include <string>

class PlayScene : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::driftdone = false;
        SceneObject* hud = rt.scene().createObject("HUD");
        ui = hud->addComponent<UIHandler>();
        ui->isDrift = ui->isJump = true;
        for (auto [field, name] : {std::pair{&ui->driftStatus, "driftStatus"}, {&ui->totalDriftPoints, "totalDriftPoints"},
                                   {&ui->currentDriftPoints, "currentDriftPoints"}, {&ui->driftMultiplier, "driftMultiplier"},
                                   {&ui->DriftQuality, "DriftQuality"}, {&ui->JumpStatus, "JumpStatus"},
                                   {&ui->totalJumpPoints, "totalJumpPoints"}, {&ui->currentjumpPoints, "currentjumpPoints"},
                                   {&ui->jumpMultiplier, "jumpMultiplier"}, {&ui->JumpQuality, "JumpQuality"}})
            *field = rt.scene().createObject(name, hud)->addComponent<sk::Text>()->object().getRef<sk::Text>();

        // The controller and a car controller whose numbers the tests set by hand.
        SceneObject* off = rt.scene().createObject("Inactive");
        off->setActive(false);
        gm = rt.scene().createObject("GameManager", off)->addComponent<GameManager>();
        GameManager::instance = sk::refTo(gm);
        standIn = rt.scene().createObject("StandInCar", off)->addComponent<sk::CarController>();
        gm->ActiveCarPlayer = sk::refTo(standIn);

        car = rt.scene().createObject("Car");
        car->tag = "Player";
        body = car->addComponent<sk::Rigidbody>();
        body->useGravity = false;
        drift = car->addComponent<DriftPointController>();
        jump = car->addComponent<JumpPointHandler>();
        frame(); // first frames: the scorers look up their parts
        // The tests step the scorers themselves, on scripted inputs.
        drift->setEnabled(false);
        jump->setEnabled(false);
        drift->carControl = sk::refTo(standIn);
    }
    void TearDown() override {
        GameManager::instance.reset();
        GameManager::driftdone = false;
    }

    using SceneObject = sk::SceneObject;
    void frame(float dt = 0.05f) { rt.frame(dt); }
    void advance(float seconds) {
        for (float t = 0.f; t < seconds; t += 0.05f) frame();
    }
    std::string text(const sk::Ref<sk::Text>& t) const { return t ? t->text : "<none>"; }
    int cash() { return rt.prefs().getInt("Cash"); }

    // Drift steps of `dt` at `mph`, with the drift flag as given.
    void driftSteps(int n, float dt = 0.25f, bool drifting = true, float mph = 40.f) {
        for (int i = 0; i < n; ++i) {
            drift->drifting = drifting;
            body->velocity = {mph / DriftPointController::kMphPerMetrePerSecond, 0.f, 0.f};
            drift->scoreStep(dt);
        }
    }
    // Jump steps: airborne (ray hits nothing) at `kmh` unless told otherwise.
    void jumpSteps(int n, float dt = 0.25f, bool jumping = true, float kmh = 60.f, bool rayHit = false) {
        for (int i = 0; i < n; ++i) {
            jump->jumping = jumping;
            standIn->speed = kmh;
            jump->scoreStep(dt, rayHit);
        }
    }

    sk::Runtime rt{buildGameRegistry()};
    UIHandler* ui = nullptr;
    GameManager* gm = nullptr;
    sk::CarController* standIn = nullptr;
    SceneObject* car = nullptr;
    sk::Rigidbody* body = nullptr;
    DriftPointController* drift = nullptr;
    JumpPointHandler* jump = nullptr;
};

// The physics test course's car with both scorers on it (no HUD), and a controller that is never
// started but answers as GameManager.instance with that car, for the jump scorer's speed.
class ScorersOnTheCourse : public ::testing::Test {
protected:
    void SetUp() override {
        sk::SceneObject* off = c.rt.scene().createObject("Inactive");
        off->setActive(false);
        GameManager* gm = c.rt.scene().createObject("GameManager", off)->addComponent<GameManager>();
        GameManager::instance = sk::refTo(gm);
        gm->ActiveCarPlayer = sk::refTo(c.ctl);
        drift = c.car->addComponent<DriftPointController>();
        drift->driftDrag = 0.05f; // as on the player cars
        jump = c.car->addComponent<JumpPointHandler>();
        jump->groundRayHeight = 0.85f; // the course car's origin sits at road level
    }
    void TearDown() override { GameManager::instance.reset(); }

    course::Course c;
    DriftPointController* drift = nullptr;
    JumpPointHandler* jump = nullptr;
};
