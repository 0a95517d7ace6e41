// Cameras: the orbit camera's angle clamp and orbit step, its search for the car, the cutscene
// move between two markers, and the garage's field of view.
#include "runner/AllTypes.h"
#include "platform/core/EulerAngles.h"
#include "platform/core/Runtime.h"
#include "platform/render/Render.h"
#include "play/CameraMove.h"
#include "play/CutSceneStuntMode.h"
#include "play/RotateCamers.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace {

using sk::SceneObject;
using sk::Touch;
using sk::TouchPhase;

TEST(CameraMoveClampAngle, BringsBackOneTurnThenClamps) {
    struct Case {
        float angle, min, max, want;
    } cases[] = {
        {45, 10, 80, 45},    {5, 10, 80, 10},     {95, 10, 80, 80},  // inside, below, above
        {-370, -90, 90, -10}, {370, -90, 90, 10}, // one turn added or taken away first
        {-360, -400, 400, -360}, {360, -400, 400, 360}, // exactly a turn is left as it is
        {-800, -1000, 1000, -440},                      // only one turn is ever taken away
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraMove::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle << " in " << c.min << ".." << c.max;
}

Touch touchAt(int finger, glm::vec2 at, glm::vec2 moved, TouchPhase phase = TouchPhase::Moved) {
    Touch t;
    t.fingerId = finger;
    t.position = at;
    t.deltaPosition = moved;
    t.phase = phase;
    return t;
}

class Orbit : public ::testing::Test {
protected:
    void SetUp() override {
        car = rt.scene().createObject("Car");
        car->tag = "Player";
        car->setLocalPosition({10.f, 0.f, 20.f});
        SceneObject* camObj = rt.scene().createObject("OrbitCam");
        camObj->setLocalRotation(sk::fromEulerDegrees({20.f, 0.f, 0.f}));
        camObj->addComponent<sk::Camera>();
        cam = camObj->addComponent<CameraMove>();
        cam->canDrag = true;
        cam->distance = 8.f;
        cam->minDistance = 4.f;
        cam->maxDistance = 12.f;
        cam->pinchSpeed = 1.f;
        cam->newXValue = 30.f;
        cam->yOffset = 1.f;
        for (int i = 0; i < 30; ++i) rt.frame(1.f / 60.f); // past the start sequence
        rt.input().setTouches({});
    }
    void step(std::vector<Touch> touches) {
        rt.input().setTouches(std::move(touches));
        cam->orbitStep(rt.input());
    }
    sk::Runtime rt{buildGameRegistry()};
    SceneObject* car = nullptr;
    CameraMove* cam = nullptr;
};

TEST_F(Orbit, StartsFromItsRotationFindsTheCarAndSitsOnTheOrbit) {
    EXPECT_EQ(cam->target.get(), car);
    EXPECT_FLOAT_EQ(cam->yaw(), 30.f);
    EXPECT_NEAR(cam->pitch(), 20.f, 1e-3f);
    step({});
    const glm::vec3 want = car->position() + sk::fromEulerDegrees({20.f, 30.f, 0.f}) * glm::vec3(0, 0, -8.f) + glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::distance(cam->object().position(), want), 0.f, 1e-4f);
    // It looks at the point above the car.
    const glm::vec3 look = cam->object().rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(look, glm::normalize(car->position() + glm::vec3(0, 1, 0) - cam->object().position())), 1.f, 1e-4f);
}

TEST_F(Orbit, OneFingerDragTurnsYawFreelyAndPitchWithinItsLimits) {
    step({touchAt(0, {500, 300}, {10, 4})});
    EXPECT_FLOAT_EQ(cam->yaw(), 30.f + 10.f * 175.f * 0.02f);
    EXPECT_NEAR(cam->pitch(), 20.f - 4.f * 75.f * 0.02f, 1e-4f);
    // A finger that did not move this frame does nothing.
    step({touchAt(0, {500, 300}, {0, 0}, TouchPhase::Stationary)});
    EXPECT_FLOAT_EQ(cam->yaw(), 30.f + 35.f);
    for (int i = 0; i < 20; ++i) step({touchAt(0, {500, 300}, {100, 100})});
    EXPECT_FLOAT_EQ(cam->pitch(), 10.f); // held at yMinLimit
    EXPECT_GT(cam->yaw(), 3000.f);      // never clamped
}

TEST_F(Orbit, PinchesWithStillOrParallelFingersChangeNothing) {
    step({touchAt(0, {400, 300}, {0, 0}, TouchPhase::Stationary), touchAt(1, {600, 300}, {0, 0}, TouchPhase::Stationary)});
    EXPECT_FLOAT_EQ(cam->distance, 8.f);
    step({touchAt(0, {410, 300}, {10, 0}), touchAt(1, {610, 300}, {10, 0})});
    EXPECT_FLOAT_EQ(cam->distance, 8.f);
}

TEST_F(Orbit, PinchOutGoesPastTheLimitForOneFrameThenTheClampHolds) {
    step({touchAt(0, {400, 300}, {0, 0}, TouchPhase::Began), touchAt(1, {600, 300}, {0, 0}, TouchPhase::Began)});
    step({touchAt(0, {350, 300}, {-50, 0}), touchAt(1, {650, 300}, {50, 0})}); // spread by 100
    EXPECT_FLOAT_EQ(cam->distance, 8.f + 100.f * 1.f / 10.f);
    step({});
    EXPECT_FLOAT_EQ(cam->distance, 12.f);
}

TEST_F(Orbit, APinchIsMeasuredAgainstItsOwnSpreadNotAnEarlierOne) {
    // An earlier pinch ends with the fingers close together...
    step({touchAt(0, {495, 300}, {0, 0}, TouchPhase::Began), touchAt(1, {525, 300}, {0, 0}, TouchPhase::Began)});
    step({touchAt(0, {500, 300}, {5, 0}), touchAt(1, {520, 300}, {-5, 0})});
    step({});
    const float before = cam->distance;
    // ...and a new one comes down wide apart and closes in its very first frame: in, never out.
    step({touchAt(0, {205, 300}, {5, 0}), touchAt(1, {795, 300}, {-5, 0})});
    EXPECT_LT(cam->distance, before);
    // The other way round: after a wide pinch, one that spreads from close together goes out.
    step({});
    cam->distance = 8.f;
    step({touchAt(0, {495, 300}, {-5, 0}), touchAt(1, {525, 300}, {5, 0})});
    EXPECT_GT(cam->distance, 8.f);
}

TEST_F(Orbit, ScrollWheelZoomsByItsShareOfTheDistanceWithinLimits) {
    rt.input().setAxis("Mouse ScrollWheel", 0.25f);
    cam->orbitStep(rt.input());
    EXPECT_FLOAT_EQ(cam->distance, 10.f);
    rt.input().setAxis("Mouse ScrollWheel", -0.9f);
    cam->orbitStep(rt.input());
    EXPECT_FLOAT_EQ(cam->distance, 4.f);
}

TEST_F(Orbit, TwoFingersHeldTurnByTheMouseAxes) {
    rt.input().setAxis("Mouse X", 2.f);
    rt.input().setAxis("Mouse Y", 1.f);
    step({touchAt(0, {400, 300}, {0, 0}, TouchPhase::Stationary), touchAt(1, {460, 300}, {0, 0}, TouchPhase::Stationary)});
    EXPECT_FLOAT_EQ(cam->yaw(), 30.f + 2.f * 175.f * 0.02f);
    EXPECT_NEAR(cam->pitch(), 20.f - 1.f * 75.f * 0.02f, 1e-4f);
}

TEST_F(Orbit, HoldsItsPoseWhileItMayNotDrag) {
    step({});
    const glm::vec3 at = cam->object().position();
    cam->canDrag = false;
    car->setLocalPosition(car->localPosition() + glm::vec3(50.f, 0.f, 0.f));
    step({touchAt(0, {500, 300}, {30, 0})});
    EXPECT_EQ(cam->object().position(), at);
    EXPECT_FLOAT_EQ(cam->yaw(), 30.f);
}

// On the first drive of an installation the car comes after the loading screen: the camera
// finds it then, whenever that is.
TEST(OrbitTarget, KeepsLookingForTheCarAfterItsStartSequence) {
    sk::Runtime rt{buildGameRegistry()};
    SceneObject* camObj = rt.scene().createObject("OrbitCam");
    camObj->addComponent<sk::Camera>();
    auto* cam = camObj->addComponent<CameraMove>();
    cam->canDrag = true;
    cam->distance = cam->maxDistance = 6.f;
    for (int i = 0; i < 12 * 60; ++i) rt.frame(1.f / 60.f);
    EXPECT_FALSE(cam->target);
    SceneObject* car = rt.scene().createObject("Car");
    car->tag = "Player";
    car->setLocalPosition({100.f, 0.f, -40.f});
    rt.frame(1.f / 60.f);
    ASSERT_EQ(cam->target.get(), car);
    EXPECT_NEAR(glm::distance(camObj->position(), car->position()), 6.f, 1e-3f);
    // The garage's camera keeps the target it was given.
    SceneObject* garageCam = rt.scene().createObject("GarageCam");
    garageCam->addComponent<sk::Camera>();
    auto* garage = garageCam->addComponent<CameraMove>();
    garage->isGarage = true;
    for (int i = 0; i < 60; ++i) rt.frame(1.f / 60.f);
    EXPECT_FALSE(garage->target);
}

class Cutscene : public ::testing::Test {
protected:
    void SetUp() override {
        from = rt.scene().createObject("Start");
        from->setLocalPosition({0.f, 10.f, 0.f});
        from->setLocalRotation(sk::fromEulerDegrees({0.f, 170.f, 0.f}));
        to = rt.scene().createObject("End");
        to->setLocalPosition({30.f, 10.f, 60.f});
        to->setLocalRotation(sk::fromEulerDegrees({0.f, -170.f, 0.f}));
        cam = rt.scene().createObject("Cam");
        cam->setActive(false);
        cam->setLocalRotation(sk::fromEulerDegrees({5.f, 0.f, 0.f}));
        move = cam->addComponent<CutSceneStuntMode>();
        move->startPosition = sk::refTo(from);
        move->endPosition = sk::refTo(to);
    }
    sk::Runtime rt{buildGameRegistry()};
    SceneObject *from = nullptr, *to = nullptr, *cam = nullptr;
    CutSceneStuntMode* move = nullptr;
};

TEST_F(Cutscene, FliesFromStartToEndMarkerOverItsJourneyOnce) {
    move->jouneyTime = 1.f;
    cam->setActive(true);
    rt.frame(0.25f);
    EXPECT_EQ(cam->position(), from->position()); // the first step is at t = 0
    rt.frame(0.25f);
    EXPECT_NEAR(glm::distance(cam->position(), glm::mix(from->position(), to->position(), 0.25f)), 0.f, 1e-4f);
    // Half way the camera looks due south: the short way from 170 to -170 degrees, not round by 0.
    rt.frame(0.25f);
    EXPECT_NEAR(sk::eulerDegrees(cam->rotation()).y, 180.f, 0.5f);
    for (int i = 0; i < 4; ++i) rt.frame(0.25f);
    EXPECT_EQ(cam->position(), to->position());
    // Shown again later, it does not fly again.
    cam->setActive(false);
    rt.frame(0.25f);
    cam->setPosition({0.f, 0.f, 0.f});
    cam->setActive(true);
    for (int i = 0; i < 4; ++i) rt.frame(0.25f);
    EXPECT_EQ(cam->position(), glm::vec3(0.f));
}

TEST_F(Cutscene, NoJourneyTimePlacesItAtTheEndKeepingItsRotation) {
    move->jouneyTime = 0.f;
    const glm::quat before = cam->rotation();
    cam->setActive(true);
    rt.frame(0.25f);
    EXPECT_EQ(cam->position(), to->position());
    EXPECT_EQ(cam->rotation(), before);
}

TEST(CutsceneBlend, TakesTheShorterWayAndKeepsUnitLength) {
    const glm::quat a = sk::fromEulerDegrees({0.f, 10.f, 0.f});
    const glm::quat b = sk::fromEulerDegrees({0.f, 30.f, 0.f});
    for (const glm::quat& other : {b, -b}) { // the same rotation written both ways
        const glm::quat mid = CutSceneStuntMode::blendRotation(a, other, 0.5f);
        EXPECT_NEAR(glm::length(mid), 1.f, 1e-5f);
        EXPECT_NEAR(sk::eulerDegrees(mid).y, 20.f, 0.05f);
    }
}

TEST(GarageFieldOfView, NarrowsWhileOneFingerDragsAndEasesBackWithout) {
    sk::Runtime rt{buildGameRegistry()};
    SceneObject* o = rt.scene().createObject("GarageCam");
    auto* camera = o->addComponent<sk::Camera>();
    auto* rotate = o->addComponent<RotateCamers>();
    SceneObject* models = rt.scene().createObject("Models");
    rotate->VehicleModels = sk::refTo(models);
    camera->fieldOfView = 70.f;
    sk::Input in;
    // A still finger leaves the view as it is (and above the range: nothing clamps it).
    in.setTouches({touchAt(0, {500, 300}, {0, 0}, TouchPhase::Stationary)});
    rotate->step(in, camera, 0.1f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70.f);
    // A dragging one clamps into 50..60 first, then narrows towards 50.
    in.setTouches({touchAt(0, {510, 300}, {10, 0})});
    rotate->step(in, camera, 0.1f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.f - 10.f * 0.1f);
    EXPECT_GT(rotate->turnRate(), 0.f); // a drag to the right turns the models one way...
    in.setTouches({});
    for (int i = 0; i < 200; ++i) rotate->step(in, camera, 0.05f);
    EXPECT_NEAR(camera->fieldOfView, 60.f, 0.01f);
    EXPECT_NEAR(rotate->turnRate(), rotate->cameraRotateSpeed * 0.02f, 1e-3f); // ...and they idle on slowly
    EXPECT_GT(glm::angle(models->localRotation()), 0.f);
    in.setTouches({touchAt(0, {510, 300}, {-10, 0})});
    for (int i = 0; i < 60; ++i) rotate->step(in, camera, 0.05f);
    EXPECT_NEAR(rotate->turnRate(), -2.f * rotate->cameraRotateSpeed, 0.01f);
}

} // namespace
