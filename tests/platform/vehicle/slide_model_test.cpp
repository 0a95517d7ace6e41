// The slide model on a lone chassis body (no world, no tyres): what starts a slide, the kick,
// the help that holds its angle and speed, what ends it, and the rear grip it asks for.
#include "platform/vehicle/SlideModel.h"

#include "platform/physics/BulletIncludes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr float kStep = 0.02f;

// A chassis facing +z (its side +x, up +y), moving at `kmh` on a path `angle` degrees to the
// right of its nose.
struct Chassis {
    btBoxShape shape{btVector3(0.9f, 0.5f, 2.2f)};
    std::unique_ptr<btRigidBody> body;
    sk::SlideModel slide;
    sk::SlideModel::Settings settings;

    Chassis(float kmh, float angle) {
        btVector3 inertia;
        shape.calculateLocalInertia(1200.f, inertia);
        body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1200.f, nullptr, &shape, inertia));
        setPath(kmh, angle);
    }
    void setPath(float kmh, float angle) {
        const float a = glm::radians(angle), v = kmh / 3.6f;
        body->setLinearVelocity(btVector3(v * std::sin(a), 0.f, v * std::cos(a)));
    }
    float kmh() const { return body->getLinearVelocity().length() * 3.6f; }
    float pathAngle() const {
        const btVector3 v = body->getLinearVelocity();
        return glm::degrees(std::atan2(v.x(), v.z()));
    }
    float yawRate() const { return body->getAngularVelocity().y(); }
    void step(float gas, float steer, float hand, int wheels = 4) {
        slide.step(*body, settings, sk::SlideModel::Controls{gas, hand, steer, kmh(), wheels}, kStep);
    }
};

TEST(SlideModel, StartsOnAHandbrakePullOrPowerOnADrivenRearAxle) {
    struct Case {
        const char* what;
        int driveType;
        float powerOversteer, kmh, gas, steer, hand;
        int wheels;
        bool slides;
    } cases[] = {
        {"handbrake pull, front drive", 1, 1.f, 60.f, 0.f, 0.f, 1.f, 4, true},
        {"handbrake pull too slow", 0, 1.f, 18.f, 0.f, 0.f, 1.f, 4, false},
        {"handbrake pull on two wheels", 0, 1.f, 60.f, 0.f, 0.f, 1.f, 2, false},
        {"power, rear drive", 0, 1.f, 60.f, 1.f, 1.f, 0.f, 4, true},
        {"power, all-wheel drive, to the left", 2, 1.f, 60.f, 1.f, -0.6f, 0.f, 4, true},
        {"power, front drive", 1, 1.f, 60.f, 1.f, 1.f, 0.f, 4, false},
        {"power with oversteer off", 0, 0.f, 60.f, 1.f, 1.f, 0.f, 4, false},
        {"power too slow", 0, 1.f, 30.f, 1.f, 1.f, 0.f, 4, false},
        {"part throttle", 0, 1.f, 60.f, 0.6f, 1.f, 0.f, 4, false},
        {"power, little steering", 0, 1.f, 60.f, 1.f, 0.4f, 0.f, 4, false},
    };
    for (const Case& c : cases) {
        Chassis car(c.kmh, 0.f);
        car.settings.driveType = c.driveType;
        car.settings.powerOversteer = c.powerOversteer;
        car.step(c.gas, c.steer, c.hand, c.wheels);
        EXPECT_EQ(car.slide.sliding(), c.slides) << c.what;
    }
}

TEST(SlideModel, AStartKicksTheTailOutTowardsTheSteeringOnce) {
    Chassis car(60.f, 0.f);
    car.step(0.f, -1.f, 1.f);
    EXPECT_NEAR(car.yawRate(), -glm::radians(35.f), 1e-4f);
    car.step(0.f, -1.f, 1.f); // already sliding: no second kick
    EXPECT_NEAR(car.yawRate(), -glm::radians(35.f), 1e-4f);
    Chassis straight(60.f, 0.f);
    straight.step(0.f, 0.f, 1.f); // no steering, no kick
    EXPECT_EQ(straight.yawRate(), 0.f);
}

TEST(SlideModel, HeldSlideTurnsThePathTowardsTheNoseAndKeepsItsSpeed) {
    Chassis car(60.f, 0.f);
    car.step(0.f, 0.f, 1.f);
    ASSERT_TRUE(car.slide.sliding());
    car.setPath(55.f, 25.f); // lost some speed since the start, tail out
    car.step(1.f, 0.f, 0.f);
    EXPECT_TRUE(car.slide.sliding());
    EXPECT_NEAR(car.slide.angle(), 25.f, 1e-3f);
    EXPECT_NEAR(car.pathAngle(), 25.f - 55.f * kStep, 1e-3f); // driftTraction at full throttle
    EXPECT_GT(car.kmh(), 55.f);                                // the throttle carries it back up
    EXPECT_LT(car.kmh(), 60.f);
}

TEST(SlideModel, EndsOnALiftAfterItsGraceOrAtOncePastTheSpinAngle) {
    Chassis lift(60.f, 0.f);
    lift.step(0.f, 0.f, 1.f);
    lift.setPath(60.f, 20.f);
    int steps = 0;
    while (lift.slide.sliding() && steps < 100) {
        lift.step(0.f, 0.f, 0.f);
        ++steps;
    }
    EXPECT_NEAR(steps, 25, 1); // half a second
    Chassis spin(60.f, 0.f);
    spin.step(0.f, 0.f, 1.f);
    spin.setPath(60.f, 85.f);
    spin.step(1.f, 0.f, 0.f);
    EXPECT_FALSE(spin.slide.sliding());
    Chassis backwards(60.f, 0.f);
    backwards.step(0.f, 0.f, 1.f);
    backwards.setPath(30.f, 180.f);
    backwards.step(1.f, 0.f, 1.f);
    EXPECT_FALSE(backwards.slide.sliding());
}

TEST(SlideModel, PastTheHeldAngleTheOpeningYawIsDamped) {
    Chassis car(60.f, 0.f);
    car.step(0.f, 0.f, 1.f);
    car.setPath(60.f, 60.f);
    car.body->setAngularVelocity(btVector3(0.f, -1.f, 0.f)); // the nose turning away from the path
    car.step(0.f, 0.f, 1.f);
    EXPECT_GT(car.yawRate(), -0.8f);
    EXPECT_LT(car.yawRate(), -0.6f);
    // Below the held angle the yaw is left alone.
    car.setPath(60.f, 30.f);
    car.body->setAngularVelocity(btVector3(0.f, -1.f, 0.f));
    car.step(0.f, 0.f, 1.f);
    EXPECT_FLOAT_EQ(car.yawRate(), -1.f);
}

TEST(SlideModel, AHandbrakeHeldTooLongLetsTheHelpGo) {
    Chassis car(60.f, 0.f);
    for (int i = 0; i < 100; ++i) { // 2 s
        car.setPath(60.f, 30.f);
        car.step(0.f, 0.f, 1.f);
    }
    ASSERT_TRUE(car.slide.sliding());
    EXPECT_NEAR(car.slide.handbrakeHeld(), 2.f, 1e-3f);
    car.setPath(60.f, 30.f);
    car.step(0.f, 0.f, 1.f);
    EXPECT_NEAR(car.pathAngle(), 30.f, 1e-3f); // no help: the path stays where it was
}

TEST(SlideModel, RearGripFallsQuicklyAndComesBackSlowly) {
    Chassis car(60.f, 0.f);
    for (int i = 0; i < 10; ++i) car.step(0.f, 0.f, 1.f);
    const float pulled = car.slide.rearGripFactor();
    EXPECT_LT(pulled, 0.4f); // heading for the handbrake's 0.3 within 0.2 s
    car.slide.reset();
    EXPECT_EQ(car.slide.rearGripFactor(), 1.f);

    Chassis held(60.f, 0.f);
    for (int i = 0; i < 50; ++i) held.step(0.f, 0.f, 1.f);
    held.setPath(60.f, 0.f);
    for (int i = 0; i < 10; ++i) held.step(0.f, 0.f, 0.f); // let go, straight: 0.2 s
    EXPECT_GT(held.slide.rearGripFactor(), 0.35f);
    EXPECT_LT(held.slide.rearGripFactor(), 0.8f);
    for (int i = 0; i < 100; ++i) held.step(0.f, 0.f, 0.f);
    EXPECT_NEAR(held.slide.rearGripFactor(), 1.f, 0.01f);
}

} // namespace
