// How every player car answers a keyboard (full-on, full-off keys) on the test course's open
// ground: a short steering tap at speed, letting go of the keys in a turn, coasting, and full
// lock with full throttle at city speed. The figures are printed; the bounds say what a
// keyboard player needs.
#include "player_car_course.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace carcourse;

struct FeelFigures {
    int driveType = 0;
    float tapYaw = 0.f;          // degrees the car turns for a 0.1 s tap at 85 km/h
    float releaseYawRate = 0.f;  // deg/s still turning 0.5 s after the keys are let go
    float coastFrom = 0.f, coastTo = 0.f; // km/h over 3 s coasting
    float powerMaxAngle = 0.f;   // degrees of slide, full lock and throttle from 40 km/h, 10 s
    float powerSpeed = 0.f;
};

float yawRateDeg(const sk::CarController& c) {
    return glm::degrees(c.rigidbody() ? c.rigidbody()->angularVelocity.y : 0.f);
}

FeelFigures measureFeel(int index) {
    FeelFigures f;
    {
        CarOnCourse c(index);
        if (!c.ctl) {
            ADD_FAILURE() << "car " << index << ": " << c.error;
            return f;
        }
        f.driveType = c.ctl->driveType;
        c.toOpenGround();
        c.accelerateTo(85.f);
        c.hold(0.3f);
        c.run(0.3f);
        const float before = yawDegrees(*c.car);
        c.hold(0.3f, 1.f);
        c.run(0.1f);
        c.hold(0.3f);
        c.run(2.5f);
        f.tapYaw = std::abs(wrap(yawDegrees(*c.car) - before));
    }
    {
        CarOnCourse c(index);
        c.toOpenGround();
        c.accelerateTo(60.f);
        c.hold(0.4f, 1.f);
        c.run(1.f);
        c.hold(0.f);
        c.run(0.5f);
        f.releaseYawRate = std::abs(yawRateDeg(*c.ctl));
    }
    {
        CarOnCourse c(index);
        c.toOpenGround();
        c.accelerateTo(58.f);
        f.coastFrom = c.ctl->speed;
        c.hold(0.f);
        c.run(3.f);
        f.coastTo = c.ctl->speed;
    }
    {
        CarOnCourse c(index);
        c.toOpenGround();
        c.accelerateTo(40.f);
        c.hold(1.f, 1.f);
        f.powerMaxAngle = c.maxSlideAngleOver(500);
        f.powerSpeed = c.ctl->speed;
    }
    return f;
}

TEST(VehicleFeel, KeyboardDrivingAnswersInProportion) {
    for (int i = 0; i < kCars; ++i) {
        const FeelFigures f = measureFeel(i);
        std::printf("feel car %d (drive %d): tap at 85 km/h turns %.1f deg; yaw 0.5 s after letting go %.1f deg/s; "
                    "coasting %.0f -> %.0f km/h in 3 s; full lock and throttle from 40 km/h: max angle %.0f deg, %.0f km/h\n",
                    i, f.driveType, f.tapYaw, f.releaseYawRate, f.coastFrom, f.coastTo, f.powerMaxAngle, f.powerSpeed);
        SCOPED_TRACE(testing::Message() << "PlayerCar" << i);
        EXPECT_GT(f.tapYaw, 1.f) << "a tap still steers";
        EXPECT_LT(f.tapYaw, 7.f) << "but a tap at speed is no swerve";
        EXPECT_LT(f.releaseYawRate, 4.f) << "the yaw settles once the keys are let go";
        EXPECT_LT(f.coastTo, f.coastFrom - 10.f) << "lifting off brakes on the engine";
        EXPECT_GT(f.coastTo, f.coastFrom - 28.f) << "without stopping the car like a brake";
        EXPECT_LT(f.powerMaxAngle, 80.f) << "a keyboard power slide at full lock never spins";
        EXPECT_GT(f.powerSpeed, 10.f) << "and the car drives on";
    }
}

} // namespace
