#pragma once
// The physics test course, built in code: flat ground, a ramp (a triangle mesh), a wall, a
// trigger box, a kinematic pad, the on-screen controls and one car. Lanes along +Z keep the
// features apart: the car starts at the origin facing +Z on a clear straight; the ramp lane is
// x = 40, the wall lane x = -40, the trigger lane x = 80, the pad lane x = 120.
#include "runner/AllTypes.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/MobileControls.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace course {

constexpr float kRampLane = 40.f, kWallLane = -40.f, kTriggerLane = 80.f, kPadLane = 120.f;
constexpr float kRampStart = 40.f, kRampLength = 14.f, kRampHeight = 2.6f;

inline sk::SceneObject* box(sk::Scene& s, const char* name, glm::vec3 centre, glm::vec3 size, bool trigger = false) {
    sk::SceneObject* o = s.createObject(name);
    o->setLocalPosition(centre);
    auto* c = o->addComponent<sk::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
}

inline sk::SceneObject* buildCar(sk::Scene& s, glm::vec3 at, glm::quat rot = glm::quat(1.f, 0.f, 0.f, 0.f)) {
    sk::SceneObject* car = s.createObject("Car");
    car->tag = "Player";
    car->setLocalPosition(at);
    car->setLocalRotation(rot);
    car->addComponent<sk::Rigidbody>();
    auto* chassis = car->addComponent<sk::BoxCollider>();
    chassis->size = {1.8f, 0.7f, 4.2f};
    chassis->center = {0.f, 0.8f, 0.f};
    car->addComponent<sk::CarController>()->StartEngine();
    return car;
}

struct Course {
    sk::Runtime rt{buildGameRegistry()};
    sk::SceneObject* ground = nullptr;
    sk::SceneObject* ramp = nullptr;
    sk::SceneObject* wall = nullptr;
    sk::SceneObject* trigger = nullptr;
    sk::SceneObject* pad = nullptr;
    sk::SceneObject* controls = nullptr;
    sk::SceneObject* car = nullptr;
    sk::CarController* ctl = nullptr;
    sk::Rigidbody* rb = nullptr;

    explicit Course(bool withCar = true) {
        sk::Scene& s = rt.scene();
        // The ground is terrain: a flat height grid, 600 m wide and 4 km long, in 50 m cells
        // (Bullet's box contacts lose precision far from the centre of a box kilometres long).
        ground = s.createObject("Ground");
        ground->tag = "Ground";
        ground->setLocalPosition({0.f, 0.f, 1900.f});
        ground->addComponent<sk::MeshCollider>()->setHeightGrid(13, 81, 50.f, {});

        ramp = s.createObject("Ramp");
        ramp->setLocalPosition({kRampLane, 0.f, kRampStart});
        auto* mesh = ramp->addComponent<sk::MeshCollider>();
        // A wedge: the slope rises along +Z, then a flat top; 8 m wide.
        mesh->vertices = {{-4, 0, 0}, {4, 0, 0}, {-4, kRampHeight, kRampLength}, {4, kRampHeight, kRampLength},
                          {-4, kRampHeight, kRampLength + 2}, {4, kRampHeight, kRampLength + 2}};
        mesh->triangles = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};

        wall = box(s, "Wall", {kWallLane, 1.5f, 40.f}, {12.f, 3.f, 1.f});
        wall->tag = "Wall";
        trigger = box(s, "Zone", {kTriggerLane, 1.5f, 30.f}, {8.f, 3.f, 4.f}, true);
        trigger->tag = "chkpoint";

        pad = box(s, "Pad", {kPadLane, 0.25f, 20.f}, {6.f, 0.5f, 6.f});
        auto* padBody = pad->addComponent<sk::Rigidbody>();
        padBody->isKinematic = true;

        controls = s.createObject("Controls");
        controls->addComponent<sk::MobileControls>();

        if (withCar) {
            car = buildCar(s, {0.f, 0.05f, 0.f});
            ctl = car->getComponent<sk::CarController>();
            rb = car->getComponent<sk::Rigidbody>();
        }
    }

    sk::PhysicsWorld& physics() { return sk::PhysicsWorld::of(rt); }
    sk::DrivingInput& input() { return rt.input().driving; }
    // One physics step per frame.
    void run(float seconds) {
        const int frames = static_cast<int>(seconds * 50.f + 0.5f);
        for (int i = 0; i < frames; ++i) rt.frame(0.02f);
    }
    void hold(float throttle, float steer = 0.f, float brake = 0.f, float handbrake = 0.f) {
        input() = sk::DrivingInput{throttle, brake, steer, handbrake};
    }
    void place(glm::vec3 at, float headingDegrees = 0.f) {
        rt.teleportPlayer(at, glm::angleAxis(glm::radians(headingDegrees), glm::vec3(0.f, 1.f, 0.f)));
    }
    // Drives straight until the speed is reached (or time runs out); returns the time taken.
    float accelerateTo(float kmh, float limit = 20.f) {
        hold(1.f);
        float t = 0.f;
        while (ctl->speed < kmh && t < limit) {
            rt.frame(0.02f);
            t += 0.02f;
        }
        return t;
    }
};

} // namespace course
