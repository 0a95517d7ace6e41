// The car on the test course: speed, braking, steering, drifting, jumps, the kinematic freeze,
// drag, ray casts from inside the car, teleports, the controls gate and determinism.
#include "../physics/physics_course.h"

#include "runner/AllTypes.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Heading in degrees from +z towards +x: a forward vector of (1, 0, 0) gives atan2(1, 0) = 90. The
// result lies between -180 and 180, so plain subtraction of two headings holds only while the car
// stays clear of that seam.
float yawDegrees(const sk::SceneObject& o) {
    const glm::vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// Each test gets its own course in c, already settled. Tests that build further courses must
// repeat the 0.5 s settling themselves, since SetUp covers only c.
class Driving : public ::testing::Test {
protected:
    course::Course c;
    void SetUp() override { c.run(0.5f); } // settle on the suspension
};

TEST_F(Driving, AcceleratesToAPlausibleTopSpeedAndBrakesToRest) {
    float maxSlip = 0.f, minUp = 1.f;
    const float to100 = c.accelerateTo(100.f);
    EXPECT_GT(to100, 3.f);
    EXPECT_LT(to100, 10.f);
    // 25 s in steps of 0.02 s, on the throttle that accelerateTo leaves held. Slip and tilt are
    // sampled at each step, because a brief slide would not show in the final state.
    for (int i = 0; i < 25 * 50; ++i) {
        c.run(0.02f);
        maxSlip = std::max(maxSlip, std::abs(c.ctl->wheel(3).sidewaysSlip));
        // The y part of the up vector is the cosine of the tilt: 0.99 is about 8 degrees off
        // upright, 0.95 about 18 and 0.8 about 37.
        minUp = std::min(minUp, c.car->up().y);
    }
    EXPECT_NEAR(c.ctl->speed, c.ctl->maxSpeed, 8.f);
    // On the ground the speed is the motion along it: within a hair of the whole velocity.
    EXPECT_NEAR(c.ctl->speed, glm::length(c.rb->velocity) * 3.6f, 0.05f);
    EXPECT_LT(maxSlip, 0.05f) << "a straight run at full throttle never slides";
    EXPECT_GT(minUp, 0.99f);
    EXPECT_LT(std::abs(c.car->position().x), 2.f) << "it runs straight";

    const float z0 = c.car->position().z;
    c.hold(0.f, 0.f, 1.f);
    float t = 0.f;
    // Braking ends at 1 km/h because a pedal held beyond the stop would drive the car backwards.
    // The 15 s limit keeps a car that never slows from hanging the test.
    while (c.ctl->speed > 1.f && t < 15.f) {
        c.run(0.02f);
        t += 0.02f;
    }
    EXPECT_LT(c.car->position().z - z0, 220.f) << "stopping distance from top speed";
    c.hold(0.f);
    c.run(2.f);
    EXPECT_LT(glm::length(c.rb->velocity), 0.3f) << "at rest";
    EXPECT_TRUE(c.ctl->isGrounded);
}

TEST_F(Driving, AStoppedEngineGivesNoDriveButTheRevsDrop) {
    c.ctl->StopEngine();
    c.hold(1.f);
    c.run(2.f);
    EXPECT_LT(c.ctl->speed, 1.f);
    EXPECT_EQ(c.ctl->engineRPM, 0.f);
    // The throttle is still held from before, so starting the engine is the only thing that
    // changes between the two halves.
    c.ctl->StartEngine();
    c.run(2.f);
    EXPECT_GT(c.ctl->speed, 20.f);
    EXPECT_GT(c.ctl->engineRPM, c.ctl->idleRPM);
}

TEST_F(Driving, SteeringTurnsTheCarWithoutSlidingOrRolling) {
    struct Case {
        float kmh, steer;
    };
    for (const Case k : {Case{40, 1.f}, Case{40, -1.f}, Case{100, 0.3f}, Case{130, -0.3f}}) {
        // A fresh course per case, so no case inherits speed or heading from the one before.
        course::Course run;
        run.run(0.5f);
        run.accelerateTo(k.kmh);
        const float yaw0 = yawDegrees(*run.car);
        run.hold(0.5f, k.steer);
        float maxSlip = 0.f, minUp = 1.f;
        for (int i = 0; i < 50; ++i) {
            run.run(0.02f);
            maxSlip = std::max(maxSlip, std::abs(run.ctl->wheel(3).sidewaysSlip));
            minUp = std::min(minUp, run.car->up().y);
        }
        // No wrap is needed: the car starts out heading close to 0 and turns for just one second.
        const float turned = yawDegrees(*run.car) - yaw0;
        SCOPED_TRACE(testing::Message() << k.kmh << " km/h, steer " << k.steer);
        EXPECT_GT(std::abs(turned), 10.f);
        // The product is positive only when both signs agree: a turn of -12 degrees at steer -0.3
        // gives 3.6, while a turn the wrong way gives a negative number.
        EXPECT_GT(turned * k.steer, 0.f) << "turned " << turned << " degrees; positive steer turns right";
        EXPECT_NEAR(run.ctl->steerInput, k.steer, 1e-6f);
        EXPECT_LT(maxSlip, 0.25f) << "ordinary cornering is no drift";
        EXPECT_GT(minUp, 0.95f) << "no rolling over";
        EXPECT_TRUE(run.ctl->isGrounded);
    }
}

TEST_F(Driving, AHandbrakeTurnAtCitySpeedDriftsAndAStraightRunNeverDoes) {
    bool everDrifted = false;
    c.accelerateTo(120.f);
    for (int i = 0; i < 100; ++i) {
        c.run(0.02f);
        everDrifted = everDrifted || c.ctl->isDrifting();
    }
    EXPECT_FALSE(everDrifted);

    for (float kmh : {50.f, 70.f}) {
        course::Course run;
        run.run(0.5f);
        run.accelerateTo(kmh);
        // Light throttle, full right lock, no brake, handbrake on: hold takes throttle, steer,
        // brake and handbrake in that order.
        run.hold(0.2f, 1.f, 0.f, 1.f);
        int driftingSteps = 0;
        float minUp = 1.f;
        for (int i = 0; i < 75; ++i) {
            run.run(0.02f);
            driftingSteps += run.ctl->isDrifting() ? 1 : 0;
            // Ties the flag to the slip of wheel 3 at every step. The sign of the slip does not
            // matter, and exactly 0.25 is not yet a drift. The cornering test uses the same figure
            // as its upper bound, so the two must change together.
            EXPECT_EQ(run.ctl->isDrifting(), std::abs(run.ctl->wheel(3).sidewaysSlip) > 0.25f);
            minUp = std::min(minUp, run.car->up().y);
        }
        EXPECT_GT(driftingSteps, 10) << kmh << " km/h";
        EXPECT_GT(minUp, 0.95f);
        // Back on the straight: the flag clears.
        run.hold(0.f);
        run.run(3.f);
        EXPECT_FALSE(run.ctl->isDrifting());
    }
}

TEST_F(Driving, TheRampLaunchesTheCarSettingJumpingAndClearingGrounded) {
    c.place({course::kRampLane, 0.05f, 0.f});
    c.run(0.5f); // the drop after the teleport may already count as airborne
    EXPECT_TRUE(c.ctl->isGrounded);
    c.run(0.1f);
    EXPECT_FALSE(c.ctl->inAirStretch()) << "standing on four wheels";
    c.hold(1.f);
    int airborne = 0, jumpingSteps = 0;
    float minUp = 1.f;
    // Six seconds have to hold the standing start, the flight and the landing, because the checks
    // for landing below read the state after the last step.
    for (int i = 0; i < 300; ++i) {
        c.run(0.02f);
        airborne += c.ctl->isGrounded ? 0 : 1;
        jumpingSteps += c.ctl->inAirStretch() ? 1 : 0;
        minUp = std::min(minUp, c.car->up().y);
    }
    EXPECT_GT(airborne, 25) << "half a second or more in the air";
    EXPECT_GT(jumpingSteps, 20) << "the flight off the ramp is a jump";
    EXPECT_FALSE(c.ctl->inAirStretch()) << "and it ends on landing";
    EXPECT_TRUE(c.ctl->isGrounded) << "landed";
    EXPECT_GT(minUp, 0.8f) << "lands on its wheels";
    // The car must end more than 10 m past the ramp's far end, so the airborne steps cannot come
    // from a car that stayed behind on the ramp.
    EXPECT_GT(c.car->position().z, course::kRampStart + course::kRampLength + 10.f);
}

// Into the wall at speed, straight and at an angle: the car stops against it, and whatever
// the crash does to the wheels, no jump is flagged.
TEST_F(Driving, AWallHitIsNoJump) {
    for (float yaw : {0.f, 30.f}) {
        course::Course run;
        run.run(0.5f);
        // The start is shifted sideways so that the heading crosses the wall lane's centre at z =
        // 40, 80 m further on. At 30 degrees the shift is 80 * 0.577, about 46 m; at 0 degrees it
        // is none.
        run.rt.teleportPlayer({course::kWallLane - 80.f * std::tan(glm::radians(yaw)), 0.05f, -40.f},
                              glm::angleAxis(glm::radians(yaw), glm::vec3(0.f, 1.f, 0.f)));
        run.run(0.5f);
        run.hold(1.f);
        bool jumped = false;
        float peak = 0.f;
        // Leaving the loop at z = 60 saves time once the car has got past the wall; the position
        // check below then fails.
        for (int i = 0; i < 400 && run.car->position().z < 60.f; ++i) {
            run.run(0.02f);
            jumped = jumped || run.ctl->inAirStretch();
            peak = std::max(peak, run.ctl->speed);
        }
        // Without a real run-up the two checks below would pass for a car that never moved.
        EXPECT_GT(peak, 60.f) << yaw << " at z " << run.car->position().z;
        EXPECT_LT(run.car->position().z, 40.f) << "the wall stops the car, " << yaw;
        EXPECT_FALSE(jumped) << yaw;
    }
}

TEST_F(Driving, AKinematicCarHoldsStillAndRestartsFromRest) {
    c.accelerateTo(50.f);
    c.rb->isKinematic = true;
    // One step lets the freeze take hold before the position is recorded; from then on it must
    // match exactly, not within a tolerance.
    c.run(0.02f);
    const glm::vec3 frozen = c.car->position();
    c.run(1.f); // still full throttle
    EXPECT_EQ(c.car->position(), frozen);
    EXPECT_EQ(c.rb->velocity, glm::vec3(0.f));
    EXPECT_LT(c.ctl->speed, 1e-3f);

    c.rb->isKinematic = false;
    // With the throttle released, any speed after the next step would be left over from before the
    // freeze, when the car did 50 km/h, about 14 m/s.
    c.hold(0.f);
    c.run(0.02f);
    EXPECT_LT(glm::length(c.rb->velocity), 0.5f) << "released from rest, not with its old speed";
    c.hold(1.f);
    c.run(2.f);
    EXPECT_GT(c.ctl->speed, 20.f);
}

TEST_F(Driving, HighDragSlowsARollingCarFasterThanLowDrag) {
    float after[2] = {0, 0};
    const float drags[2] = {0.01f, 0.5f};
    for (int k = 0; k < 2; ++k) {
        course::Course run;
        run.run(0.5f);
        run.accelerateTo(60.f);
        run.hold(0.f);
        run.ctl->StopEngine(); // out of gear: no engine braking, only the drag
        // Drag is set only after the run-up, so both cars begin to coast at about the same speed.
        run.rb->drag = drags[k];
        run.run(3.f);
        after[k] = run.ctl->speed;
    }
    EXPECT_LT(after[1], after[0] - 15.f) << after[0] << " vs " << after[1];
    EXPECT_GT(after[0], 45.f) << "coasting on low drag keeps most of the speed";
}

TEST_F(Driving, ARayDownFromInsideTheCarHitsTheGroundNotTheCar) {
    sk::RaycastHit hit;
    const glm::vec3 inside = c.car->position() + glm::vec3(0.f, 0.8f, 0.f);
    // If the point lay outside the box, the ray below would prove nothing about starting inside a
    // collider.
    ASSERT_TRUE(c.ctl->object().getComponent<sk::BoxCollider>()->containsPoint(inside));
    ASSERT_TRUE(c.physics().raycast(inside, -c.car->up(), 3.f, &hit));
    EXPECT_EQ(hit.object(), c.ground);
    // The ground is at y = 0 and the car stands level, so the distance down equals the height of
    // the starting point.
    EXPECT_NEAR(hit.distance, inside.y, 0.01f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    // Straight down through the trigger box: the ground, not the zone.
    ASSERT_TRUE(c.physics().raycast({course::kTriggerLane, 5.f, 30.f}, {0.f, -1.f, 0.f}, 10.f, &hit));
    EXPECT_EQ(hit.object(), c.ground);
    // From outside, the car is hit (and skipped when it is the ignored object).
    ASSERT_TRUE(c.physics().raycast(c.car->position() + glm::vec3(0.f, 5.f, 0.f), {0.f, -1.f, 0.f}, 10.f, &hit));
    EXPECT_EQ(hit.object(), c.car);
    EXPECT_EQ(hit.rigidbody, c.rb);
    ASSERT_TRUE(c.physics().raycast(c.car->position() + glm::vec3(0.f, 5.f, 0.f), {0.f, -1.f, 0.f}, 10.f, &hit, c.car));
    EXPECT_EQ(hit.object(), c.ground);
    // This ray leaves through the top of the car's own box and must still report nothing.
    EXPECT_FALSE(c.physics().raycast(inside, {0.f, 1.f, 0.f}, 50.f));
}

TEST_F(Driving, DrivingThroughTheTriggerBoxGivesOneEnterAndOneExit) {
    // Put on both the car and the zone, because each side gets its own callback with the other's
    // collider: the car sees the zone's tag and the zone sees the car's.
    struct Counter : sk::Component {
        int enters = 0, exits = 0;
        std::string lastTag;
        void onTriggerEnter(sk::Collider& other) override {
            ++enters;
            lastTag = other.tag();
        }
        void onTriggerExit(sk::Collider&) override { ++exits; }
    };
    auto* onCar = c.car->addComponent<Counter>();
    auto* onZone = c.trigger->addComponent<Counter>();
    c.place({course::kTriggerLane, 0.05f, 0.f});
    c.run(0.3f);
    c.accelerateTo(40.f);
    c.hold(0.3f);
    c.run(4.f);
    // The zone lies around z = 30. A car still short of z = 40 may not have left it, and the exit
    // counts would then mean nothing.
    ASSERT_GT(c.car->position().z, 40.f);
    EXPECT_EQ(onCar->enters, 1);
    EXPECT_EQ(onCar->exits, 1);
    EXPECT_EQ(onCar->lastTag, "chkpoint");
    EXPECT_EQ(onZone->enters, 1);
    EXPECT_EQ(onZone->exits, 1);
    EXPECT_EQ(onZone->lastTag, "Player");
}

TEST_F(Driving, TeleportPutsTheCarAtAPoseAtRest) {
    c.accelerateTo(60.f);
    // The pedal is released first, or the car would drive off from the target during the second of
    // settling below.
    c.hold(0.f);
    const glm::quat facingRight = glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 1.f, 0.f));
    ASSERT_TRUE(c.rt.teleportPlayer({10.f, 0.05f, 300.f}, facingRight));
    // Checked before any step runs, so the teleport itself must set the pose and clear the
    // velocity.
    EXPECT_EQ(c.car->position(), glm::vec3(10.f, 0.05f, 300.f));
    EXPECT_EQ(c.rb->velocity, glm::vec3(0.f));
    c.run(1.f);
    EXPECT_LT(glm::length(c.car->position() - glm::vec3(10.f, 0.f, 300.f)), 0.2f);
    EXPECT_NEAR(c.car->forward().x, 1.f, 0.01f);
    EXPECT_LT(c.ctl->speed, 1.f);
    EXPECT_TRUE(c.ctl->isGrounded);
    EXPECT_EQ(sk::VehicleSceneManager::player(), c.ctl);
}

TEST_F(Driving, OnlyTheShownControlsDriveTheCar) {
    c.controls->setActive(false);
    c.hold(1.f, 0.5f);
    c.run(2.f);
    EXPECT_LT(c.ctl->speed, 1.f) << "no input while the controls are hidden";
    EXPECT_EQ(c.ctl->gasInput, 0.f);
    c.controls->setActive(true);
    c.run(2.f);
    EXPECT_GT(c.ctl->speed, 20.f);
    EXPECT_FLOAT_EQ(c.ctl->steerInput, 0.5f);
    c.controls->setActive(false); // the car rolls on without controls
    // No step has run since the controls were hidden: hiding them must clear the inputs at once,
    // while the speed checked below carries on.
    EXPECT_EQ(c.ctl->gasInput, 0.f);
    EXPECT_EQ(c.ctl->steerInput, 0.f);
    c.run(0.5f);
    EXPECT_GT(c.ctl->speed, 15.f);
}

TEST_F(Driving, TheSameInputsGiveTheSamePositionsEveryRun) {
    auto script = [] {
        course::Course run;
        std::vector<glm::vec3> track;
        // Steer is the third field here but the second argument of hold: {1, 0, 0.6f, 0} is the
        // same input as hold(1.f, 0.6f). Five inputs with four samples each give 20 positions over
        // 10 s.
        const sk::DrivingInput steps[] = {{1, 0, 0, 0}, {1, 0, 0.6f, 0}, {0.3f, 0, 1, 1}, {0, 1, -0.5f, 0}, {1, 0, 0, 0}};
        for (const auto& in : steps) {
            run.input() = in;
            for (int i = 0; i < 4; ++i) {
                run.run(0.5f);
                track.push_back(run.car->position());
            }
        }
        return track;
    };
    const auto first = script();
    const auto second = script();
    ASSERT_EQ(first.size(), second.size());
    // Exact comparison on purpose, since a tolerance would hide small differences. Both runs share
    // one process, so state left behind by the first course would show up in the second.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "sample " << i;
}

} // namespace
