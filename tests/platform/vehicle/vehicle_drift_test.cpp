// The slide model on every player car, on the test course's open ground: power oversteer from
// 60 km/h, a handbrake tap held as a slide for 3 s with throttle and counter-steer, a held
// handbrake at full lock that is overdone and spins, and a lift that ends the slide. The
// figures are printed (scripts/drift_report.sh collects them); the bands are loose so a slow
// machine or a small tuning move never fails them.
#include "player_car_course.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace carcourse;

bool flagged(const sk::CarController& c) { return std::abs(c.wheel(3).sidewaysSlip) > 0.25f; }

// How a player holds a slide in a turn to the side `dir`: into the turn while the angle is
// small, straight at about 30 degrees, counter-steer past it.
float holdSteer(const sk::CarController& c, float dir) { return dir * std::clamp(1.f - std::abs(c.slideAngle) / 30.f, -1.f, 1.f); }

struct DriftFigures {
    int driveType = 0;
    float powerFlagTime = -1.f; // s from full throttle and lock at 60 km/h to the drift flag
    float tapMinSpeed = 0.f, tapEndSpeed = 0.f, tapFlagShare = 0.f, tapMaxAngle = 0.f;
    float overdoneMaxAngle = 0.f, overdoneSpeed = 0.f;
    bool liftEnds = false;
};

DriftFigures measureDrift(int index) {
    DriftFigures f;
    {
        CarOnCourse c(index);
        if (!c.ctl) {
            ADD_FAILURE() << "car " << index << ": " << c.error;
            return f;
        }
        f.driveType = c.ctl->driveType;
        c.toOpenGround();
        c.accelerateTo(60.f);
        c.hold(1.f, 1.f);
        for (int i = 0; i < 100 && f.powerFlagTime < 0.f; ++i) {
            c.rt.frame(kStep);
            if (flagged(*c.ctl)) f.powerFlagTime = static_cast<float>(i + 1) * kStep;
        }
        // Let go of the throttle and straighten: the slide ends and the car drives on.
        c.hold(0.2f, 0.f);
        c.run(2.5f);
        f.liftEnds = !c.ctl->sliding && !flagged(*c.ctl) && c.ctl->isGrounded;
    }
    {
        CarOnCourse c(index);
        c.toOpenGround();
        c.accelerateTo(60.f);
        c.hold(1.f, 1.f, 0.f, 1.f); // the tap
        c.run(0.3f);
        f.tapMinSpeed = c.ctl->speed;
        int flaggedSteps = 0;
        const int steps = static_cast<int>(3.f / kStep);
        for (int i = 0; i < steps; ++i) {
            c.hold(1.f, holdSteer(*c.ctl, 1.f));
            c.rt.frame(kStep);
            flaggedSteps += flagged(*c.ctl) ? 1 : 0;
            f.tapMinSpeed = std::min(f.tapMinSpeed, c.ctl->speed);
            f.tapMaxAngle = std::max(f.tapMaxAngle, std::abs(c.ctl->slideAngle));
        }
        f.tapEndSpeed = c.ctl->speed;
        f.tapFlagShare = static_cast<float>(flaggedSteps) / static_cast<float>(steps);
    }
    {
        // Overdone: the handbrake held at full lock for 4 s.
        CarOnCourse c(index);
        c.toOpenGround();
        c.accelerateTo(60.f);
        c.hold(1.f, 1.f, 0.f, 1.f);
        f.overdoneMaxAngle = c.maxSlideAngleOver(200);
        f.overdoneSpeed = c.ctl->speed;
    }
    return f;
}

TEST(VehicleDrift, SlidesStartHoldAndEndAsTheDriverAsks) {
    for (int i = 0; i < kCars; ++i) {
        const DriftFigures f = measureDrift(i);
        std::printf("drift car %d (drive %d): power flag after %.2f s; tap: min %.0f km/h, end %.0f km/h, flagged %.0f %%, "
                    "max angle %.0f deg; overdone: max angle %.0f deg, %.0f km/h; lift ends %d\n",
                    i, f.driveType, f.powerFlagTime, f.tapMinSpeed, f.tapEndSpeed, f.tapFlagShare * 100.f, f.tapMaxAngle,
                    f.overdoneMaxAngle, f.overdoneSpeed, f.liftEnds ? 1 : 0);
        SCOPED_TRACE(testing::Message() << "PlayerCar" << i);
        if (f.driveType == 0) {
            EXPECT_GE(f.powerFlagTime, 0.f) << "power oversteer breaks a rear-drive car loose";
            EXPECT_LT(f.powerFlagTime, 1.5f);
        }
        EXPECT_GT(f.tapMinSpeed, 35.f) << "a held slide keeps its speed";
        EXPECT_GT(f.tapFlagShare, 0.6f) << "and lasts as long as it is held";
        EXPECT_LT(f.tapMaxAngle, 80.f) << "without spinning";
        EXPECT_GT(f.overdoneMaxAngle, 80.f) << "a held handbrake at full lock spins the car";
        EXPECT_TRUE(f.liftEnds) << "a lift ends the slide";
    }
}

// Through a handbrake slide every wheel stays at its hub (in the car's frame) with its tyre
// lying along the axle; the front tyres turn with the steering, all of them roll.
TEST(VehicleDrift, WheelsStayAtTheirHubsThroughASlide) {
    for (int index : {0, 4}) {
        CarOnCourse c(index);
        ASSERT_TRUE(c.ctl) << c.error;
        c.toOpenGround();
        c.accelerateTo(60.f);
        c.hold(1.f, 1.f, 0.f, 1.f);
        const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        const glm::vec3 hubs[4] = {{-0.8f, 0.36f, 1.3f}, {0.8f, 0.36f, 1.3f}, {-0.8f, 0.36f, -1.3f}, {0.8f, 0.36f, -1.3f}};
        float worstOffset = 0.f, worstAxle = 1.f;
        for (int step = 0; step < 60; ++step) {
            c.rt.frame(kStep);
            const glm::mat4 toCar = glm::inverse(c.car->worldMatrix());
            for (int w = 0; w < 4; ++w) {
                const sk::SceneObject* wheel = c.car->find(names[w]);
                ASSERT_TRUE(wheel) << names[w];
                const glm::vec3 local = glm::vec3(toCar * glm::vec4(wheel->position(), 1.f));
                // The suspension moves the wheel up and down; across and along it stays put.
                worstOffset = std::max(worstOffset, glm::length(glm::vec2(local.x - hubs[w].x, local.z - hubs[w].z)));
                const sk::SceneObject* tyre = wheel->find("Tyre");
                ASSERT_TRUE(tyre) << names[w];
                worstAxle = std::min(worstAxle, std::abs(glm::dot(tyre->up(), c.car->right())));
            }
        }
        EXPECT_LT(worstOffset, 0.05f) << "car " << index;
        EXPECT_GT(worstAxle, 0.8f) << "car " << index << ": the tyre lies along the axle";
    }
}

// Braked to rest and let go, the car reads 0 km/h, not the suspension's bob.
TEST(VehicleDrift, AStoppedCarReadsZero) {
    CarOnCourse c(2);
    ASSERT_TRUE(c.ctl) << c.error;
    c.toOpenGround();
    c.run(2.f);
    EXPECT_EQ(c.ctl->speed, 0.f) << "at rest from the start";
    c.accelerateTo(60.f);
    c.hold(0.f, 0.f, 1.f);
    for (int i = 0; i < 500 && c.ctl->forwardSpeed() > 0.3f; ++i) c.rt.frame(kStep);
    c.hold(0.f);
    c.run(3.f);
    EXPECT_EQ(c.ctl->speed, 0.f) << "after a stop";
}

} // namespace
