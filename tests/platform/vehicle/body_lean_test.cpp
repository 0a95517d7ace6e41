// The visible body leaning on its springs: which way it leans, how far at most, how it settles,
// and that the car's own motion owes nothing to it.
#include "player_car_course.h"

#include "platform/vehicle/BodyLean.h"
#include "platform/vehicle/BodyLeanModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using carcourse::CarOnCourse;
using carcourse::kStep;

constexpr float kG = 9.81f;

// Held accelerations: where the lean settles and the furthest it goes on the way.
TEST(BodyLeanModel, LeansAwayFromThePullAndNeverPastItsLimits) {
    const sk::BodyLeanModel::Settings s; // 4 deg of roll and 3 of pitch per g; at most 4 and 3
    struct Case {
        const char* what;
        float sideways, forwards; // m/s^2
        float roll, pitch;        // where it settles, degrees
    };
    const Case cases[] = {
        {"right-hand corner at 0.5 g: the left side down", 0.5f * kG, 0.f, 2.f, 0.f},
        {"left-hand corner: the right side down", -0.5f * kG, 0.f, -2.f, 0.f},
        {"braking at 1 g: the nose dives", 0.f, -kG, 0.f, 3.f},
        {"full throttle at 0.4 g: the tail squats", 0.f, 0.4f * kG, 0.f, -1.2f},
        {"a crash at 8 g each way: held at the limits", 8.f * kG, -8.f * kG, 4.f, 3.f},
    };
    for (const Case& c : cases) {
        sk::BodyLeanModel m;
        float widestRoll = 0.f, widestPitch = 0.f;
        for (int k = 0; k < 180; ++k) { // 3 s at 60 frames a second
            m.step(s, 1.f / 60.f, c.sideways, c.forwards);
            widestRoll = std::max(widestRoll, std::abs(m.roll()));
            widestPitch = std::max(widestPitch, std::abs(m.pitch()));
        }
        EXPECT_NEAR(m.roll(), c.roll, 0.05f) << c.what;
        EXPECT_NEAR(m.pitch(), c.pitch, 0.05f) << c.what;
        EXPECT_LE(widestRoll, s.maxRoll) << c.what;
        EXPECT_LE(widestPitch, s.maxPitch) << c.what;
    }
}

// A kick sways the body and it settles back upright, also when frames are long or uneven.
TEST(BodyLeanModel, SettlesBackUprightWhateverTheFrameRate) {
    const sk::BodyLeanModel::Settings s;
    for (float frame : {1.f / 144.f, 1.f / 30.f, 0.25f}) {
        sk::BodyLeanModel m;
        for (float t = 0.f; t < 0.5f; t += frame) m.step(s, frame, 0.6f * kG, -0.6f * kG);
        EXPECT_GT(m.roll(), 0.5f) << "frame " << frame;
        EXPECT_GT(m.pitch(), 0.5f) << "frame " << frame;
        for (float t = 0.f; t < 3.f; t += frame) m.step(s, frame, 0.f, 0.f);
        EXPECT_NEAR(m.roll(), 0.f, 0.05f) << "frame " << frame;
        EXPECT_NEAR(m.pitch(), 0.f, 0.05f) << "frame " << frame;
    }
    sk::BodyLeanModel still;
    still.step(s, 0.f, kG, kG); // no time passed: nothing moves
    EXPECT_EQ(still.roll(), 0.f);
    EXPECT_EQ(still.pitch(), 0.f);
}

// A player car's bodywork on the test course, driven: seen in the car's frame, the nose dips
// under braking and rises under throttle, the outside of a corner goes down, never past the
// limits; the wheels stay with the physics.
TEST(BodyLean, ThePlayerCarsBodyworkLeansAsItIsDriven) {
    CarOnCourse c(2);
    ASSERT_TRUE(c.ctl) << c.error;
    sk::SceneObject* work = c.car->find("Bodywork");
    ASSERT_TRUE(work);
    auto* lean = work->getComponent<sk::BodyLean>();
    ASSERT_TRUE(lean);
    c.toOpenGround();
    // How far a point of the bodywork (in the car's frame at rest) has moved up, in the car's frame.
    auto rise = [&](glm::vec3 p) { return c.car->inverseTransformPoint(work->transformPoint(p)).y - p.y; };
    const glm::vec3 nose{0.f, 0.8f, 2.3f}, left{-0.9f, 0.9f, 0.f}, right{0.9f, 0.9f, 0.f};
    float widestRoll = 0.f, widestPitch = 0.f;
    auto drive = [&](float seconds) {
        for (int k = 0; k < static_cast<int>(seconds / kStep + 0.5f); ++k) {
            c.rt.frame(kStep);
            widestRoll = std::max(widestRoll, std::abs(lean->roll()));
            widestPitch = std::max(widestPitch, std::abs(lean->pitch()));
        }
    };

    c.hold(1.f);
    drive(0.6f);
    EXPECT_GT(rise(nose), 0.01f) << "pulling away, the nose lifts";
    c.accelerateTo(90.f);
    c.hold(0.f, 0.f, 1.f);
    drive(0.6f);
    EXPECT_LT(rise(nose), -0.02f) << "braking, the nose dives";
    c.accelerateTo(70.f);
    c.hold(0.6f, 0.6f);
    drive(1.5f);
    EXPECT_LT(rise(left), rise(right) - 0.02f) << "turning right, the left side goes down";
    EXPECT_GT(lean->roll(), 0.5f);

    EXPECT_LE(widestRoll, lean->maxRoll);
    EXPECT_LE(widestPitch, lean->maxPitch);
    for (const char* wheel : {"WheelFL", "WheelRR"}) {
        const sk::SceneObject* w = c.car->find(wheel);
        ASSERT_TRUE(w);
        EXPECT_NE(w->parent(), work) << wheel << " follows the physics, not the bodywork";
    }
}

// The same drive with the lean switched off leaves the car where it would have been to the bit.
TEST(BodyLean, TheCarDrivesTheSameWithOrWithoutIt) {
    struct End {
        glm::vec3 position;
        glm::quat rotation;
        float speed, widest; // the widest lean on the way, degrees
    };
    auto drive = [](bool leaning) { // one run at a time: the player car is the run's only one
        CarOnCourse c(5);
        EXPECT_TRUE(c.ctl) << c.error;
        auto* lean = c.car->find("Bodywork")->getComponent<sk::BodyLean>();
        lean->setEnabled(leaning);
        c.toOpenGround();
        c.accelerateTo(80.f);
        float widest = 0.f;
        for (int k = 0; k < 150; ++k) {
            if (k == 0) c.hold(1.f, 1.f, 0.f, 1.f); // a handbrake slide
            if (k == 75) c.hold(0.f, -0.5f, 1.f);   // then braking out of it
            c.rt.frame(kStep);
            widest = std::max({widest, std::abs(lean->roll()), std::abs(lean->pitch())});
        }
        return End{c.car->position(), c.car->rotation(), c.ctl->speed, widest};
    };
    const End leaning = drive(true), upright = drive(false);
    EXPECT_GT(leaning.widest, 1.f) << "it did lean";
    EXPECT_EQ(upright.widest, 0.f);
    EXPECT_GT(leaning.speed, 5.f) << "still moving: a drive worth comparing";
    EXPECT_EQ(leaning.position, upright.position);
    EXPECT_EQ(leaning.rotation, upright.rotation);
    EXPECT_EQ(leaning.speed, upright.speed);
}

} // namespace
