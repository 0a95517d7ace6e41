// How the seven player cars drive, each on the test course as content: sprint, top speed,
// braking, a steady turn, a handbrake drift and its recovery, the ramp jump. Each figure has a
// target band wide enough for a slow machine and small tuning moves; the figures are printed so
// a tuning change shows its effect.
#include "player_car_course.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace carcourse;

struct Figures {
    float to100 = 0, top = 0, brakeDist = 0, brakeTime = 0;
    bool reversedEarly = false, reverses = false;
    float turnSpeed = 0, turnYawRate = 0, turnMinUp = 1, turnMaxSlip = 0;
    float lowSpeedYaw = 0, highSpeedYaw = 0, highSpeedSlip = 0, brakeMinUp = 1;
    int driftSteps = 0;
    bool recovered = false;
    float driftMinUp = 1, recoverYawRate = 0;
    int airSteps = 0;
    bool landed = false;
    float jumpMinUp = 1;
    float mass = 0, maxSpeed = 0;
};

Figures measure(int index) {
    Figures f;
    {
        CarOnCourse c(index);
        if (!c.ctl) {
            ADD_FAILURE() << "car " << index << ": " << c.error;
            f.mass = -1.f - static_cast<float>(index);
            return f;
        }
        f.mass = c.ctl->mass;
        f.maxSpeed = c.ctl->maxSpeed;
        f.to100 = c.accelerateTo(100.f);
        // Braking from 100 km/h to rest; the pedal reverses only once the car has (nearly) stopped.
        const float z0 = c.car->position().z;
        c.hold(0.f, 0.f, 1.f);
        float t = 0.f;
        while (c.ctl->forwardSpeed() > 0.3f && t < 10.f) {
            c.rt.frame(kStep);
            t += kStep;
            if (c.ctl->forwardSpeed() < -0.5f && c.ctl->speed > 3.f) f.reversedEarly = true;
            f.brakeMinUp = std::min(f.brakeMinUp, c.car->up().y);
        }
        f.brakeTime = t;
        f.brakeDist = c.car->position().z - z0;
        c.run(3.f);
        f.reverses = c.ctl->forwardSpeed() < -2.f;
        c.hold(0.f);
        c.run(3.f);
        // Top speed: the full length of the straight.
        c.place({0.f, 0.05f, -50.f});
        c.hold(1.f);
        for (int i = 0; i < 40 * 50 && c.car->position().z < 3700.f; ++i) {
            c.rt.frame(kStep);
            f.top = std::max(f.top, c.ctl->speed);
        }
    }
    {
        // A steady turn at 60 km/h, the throttle holding the speed.
        CarOnCourse c(index);
        c.toOpenGround();
        c.accelerateTo(60.f);
        float yaw = yawDegrees(*c.car), turned = 0.f;
        for (int i = 0; i < 200; ++i) {
            const float thr = std::clamp(0.3f + (60.f - c.ctl->speed) * 0.1f, 0.f, 1.f);
            c.hold(thr, 0.35f);
            c.rt.frame(kStep);
            const float y = yawDegrees(*c.car);
            if (i >= 100) turned += wrap(y - yaw);
            yaw = y;
            f.turnMinUp = std::min(f.turnMinUp, c.car->up().y);
            if (i >= 100) f.turnMaxSlip = std::max(f.turnMaxSlip, std::abs(c.ctl->wheel(3).sidewaysSlip));
        }
        f.turnSpeed = c.ctl->speed;
        f.turnYawRate = turned / 2.f;
    }
    for (int k = 0; k < 2; ++k) {
        // Yaw after one second of full lock at 20 and at 130 km/h; at speed the rear keeps its
        // grip through the swerve and once the wheel is straightened.
        CarOnCourse c(index);
        c.toOpenGround();
        c.accelerateTo(k == 0 ? 20.f : 130.f);
        const float y0 = yawDegrees(*c.car);
        c.hold(k == 0 ? 0.2f : 0.3f, 1.f);
        for (int i = 0; i < (k == 0 ? 50 : 125); ++i) {
            if (i == 50) c.hold(0.3f, 0.f);
            c.rt.frame(kStep);
            if (i == 49) (k == 0 ? f.lowSpeedYaw : f.highSpeedYaw) = wrap(yawDegrees(*c.car) - y0);
            if (k == 1) {
                f.turnMinUp = std::min(f.turnMinUp, c.car->up().y);
                f.highSpeedSlip = std::max(f.highSpeedSlip, std::abs(c.ctl->wheel(3).sidewaysSlip));
            }
        }
    }
    {
        // A handbrake turn at 60 km/h, then the handbrake let go and the wheel straightened.
        CarOnCourse c(index);
        c.toOpenGround();
        c.accelerateTo(60.f);
        c.hold(0.2f, 1.f, 0.f, 1.f);
        for (int i = 0; i < 60; ++i) {
            c.rt.frame(kStep);
            f.driftSteps += std::abs(c.ctl->wheel(3).sidewaysSlip) > 0.25f ? 1 : 0;
            f.driftMinUp = std::min(f.driftMinUp, c.car->up().y);
        }
        c.hold(0.3f, 0.f);
        c.run(2.5f);
        float yaw = yawDegrees(*c.car), rate = 0.f;
        bool sliding = false;
        for (int i = 0; i < 25; ++i) {
            c.rt.frame(kStep);
            const float y = yawDegrees(*c.car);
            rate = std::max(rate, std::abs(wrap(y - yaw)) / kStep);
            yaw = y;
            sliding = sliding || std::abs(c.ctl->wheel(3).sidewaysSlip) > 0.25f;
            f.driftMinUp = std::min(f.driftMinUp, c.car->up().y);
        }
        f.recoverYawRate = rate;
        f.recovered = !sliding && rate < 10.f && c.ctl->isGrounded;
    }
    {
        // The ramp lane: full throttle from a standing start, over the jump.
        CarOnCourse c(index);
        c.place({40.f, 0.05f, 0.f});
        c.hold(1.f);
        // Over the ramp and one second on the ground after the landing.
        int sinceLanding = 0;
        for (int i = 0; i < 500 && sinceLanding < 50; ++i) {
            c.rt.frame(kStep);
            f.airSteps += c.ctl->isGrounded ? 0 : 1;
            sinceLanding = f.airSteps > 0 && c.ctl->isGrounded ? sinceLanding + 1 : 0;
            f.jumpMinUp = std::min(f.jumpMinUp, c.car->up().y);
        }
        f.landed = c.ctl->isGrounded;
    }
    return f;
}

TEST(VehicleHandling, EveryPlayerCarDrivesWithinItsTargets) {
    Figures all[kCars];
    for (int i = 0; i < kCars; ++i) {
        const Figures& f = all[i] = measure(i);
        if (f.mass < 0.f) continue;
        std::printf("car %d (%4.0f kg, %3.0f km/h): 0-100 %.2f s, top %.0f km/h, 100-0 %.1f m in %.2f s, turn@60 %.0f km/h "
                    "%.1f deg/s slip %.2f, 1 s lock: %.0f deg at 20, %.0f deg at 130, drift %d steps, recovered %d "
                    "(yaw %.0f deg/s), swerve slip %.2f, air %d steps, up %.2f/%.2f/%.2f/%.2f\n",
                    i, f.mass, f.maxSpeed, f.to100, f.top, f.brakeDist, f.brakeTime, f.turnSpeed, f.turnYawRate,
                    f.turnMaxSlip, f.lowSpeedYaw, f.highSpeedYaw, f.driftSteps, f.recovered ? 1 : 0, f.recoverYawRate,
                    f.highSpeedSlip, f.airSteps, f.brakeMinUp, f.turnMinUp, f.driftMinUp, f.jumpMinUp);
        SCOPED_TRACE(testing::Message() << "PlayerCar" << i);
        EXPECT_GT(f.to100, 4.f);
        EXPECT_LT(f.to100, 8.5f);
        EXPECT_GT(f.top, f.maxSpeed - 12.f) << "reaches about its top speed";
        EXPECT_LT(f.top, f.maxSpeed + 3.f);
        EXPECT_LT(f.brakeDist, 45.f);
        EXPECT_GT(f.brakeDist, 20.f) << "no brakes beyond the tyres";
        EXPECT_FALSE(f.reversedEarly) << "the brake pedal reverses only after a stop";
        EXPECT_TRUE(f.reverses) << "and then it does";
        EXPECT_NEAR(f.turnSpeed, 60.f, 8.f) << "the steady turn holds its speed";
        EXPECT_GT(f.turnYawRate, 8.f);
        EXPECT_LT(f.turnMaxSlip, 0.25f) << "a steady turn is no drift";
        EXPECT_GT(f.turnMinUp, 0.95f) << "no roll-over on gentle input";
        EXPECT_GT(std::abs(f.lowSpeedYaw), 25.f) << "responsive at walking pace";
        EXPECT_LT(std::abs(f.highSpeedYaw), 0.8f * std::abs(f.lowSpeedYaw)) << "calm at motorway speed";
        EXPECT_LT(f.highSpeedSlip, 0.25f) << "a swerve at speed never spins the car";
        EXPECT_GT(f.brakeMinUp, 0.95f) << "no nose-over under full braking";
        EXPECT_GT(f.driftSteps, 10) << "the handbrake breaks the rear loose";
        EXPECT_GT(f.driftMinUp, 0.9f);
        EXPECT_TRUE(f.recovered) << "and the car straightens once it is let go";
        EXPECT_GT(f.airSteps, 15) << "the ramp throws the car";
        EXPECT_TRUE(f.landed);
        EXPECT_GT(f.jumpMinUp, 0.8f) << "lands on its wheels";
    }
    // The cars are distinct: no two share mass, power and top speed.
    for (int i = 0; i < kCars; ++i)
        for (int j = i + 1; j < kCars; ++j)
            EXPECT_TRUE(all[i].mass != all[j].mass || all[i].maxSpeed != all[j].maxSpeed || std::abs(all[i].to100 - all[j].to100) > 0.2f)
                << i << " and " << j;
}

} // namespace
