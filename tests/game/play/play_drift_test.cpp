// Drift scoring on scripted inputs: the speed test, banking, truncation, quality texts, the
// multiplier step, paused frames, jump suspension and the drag it leaves on the car; and on the
// test course, scoring from the car's own drift state.
#include "play_fixture.h"

namespace {

using DriftScoring = PlayScene;

TEST_F(DriftScoring, SpeedMustBeStrictlyAboveTheMinimum) {
    // Compare with the speed exactly as the scorer computes it.
    const float v = 10.f;
    drift->minDriftSpeed = v * DriftPointController::kMphPerMetrePerSecond;
    drift->drifting = true;
    body->velocity = {v, 0.f, 0.f};
    drift->scoreStep(0.25f);
    EXPECT_EQ(drift->currentDriftPoints, 0.f);
    EXPECT_TRUE(drift->lastDriftCounted()) << "a slide at the minimum is not a drift";

    body->velocity = {v * 1.01f, 0.f, 0.f};
    drift->scoreStep(0.25f);
    EXPECT_FLOAT_EQ(drift->currentDriftPoints, 1.25f);
    EXPECT_EQ(text(ui->driftStatus), "Drift !");
    EXPECT_EQ(body->drag, DriftPointController::kDriftingDrag);
}

TEST_F(DriftScoring, BanksOneFrameAfterTheCounterReachesTheTime) {
    driftSteps(8); // 2 s: 10 points
    EXPECT_FLOAT_EQ(drift->currentDriftPoints, 10.f);
    EXPECT_EQ(text(ui->currentDriftPoints), "10 m");
    driftSteps(12, 0.25f, false); // the counter reaches 3 s exactly
    EXPECT_FLOAT_EQ(drift->successCounter(), 3.f);
    EXPECT_EQ(drift->totalDriftPoints, 0.f);
    EXPECT_EQ(text(ui->driftStatus), "Drift !") << "the HUD keeps the drift while cooling";
    driftSteps(1, 0.25f, false);
    EXPECT_EQ(drift->totalDriftPoints, 10.f);
    EXPECT_EQ(drift->currentDriftPoints, 0.f);
    EXPECT_EQ(text(ui->driftStatus), "");
    EXPECT_EQ(text(ui->DriftQuality), "Good drift");
    EXPECT_EQ(text(ui->currentDriftPoints), "");
    driftSteps(40, 0.25f, false);
    EXPECT_EQ(drift->totalDriftPoints, 10.f) << "idle: banked once";
}

TEST_F(DriftScoring, BankedPointsAreTruncatedAndQualityNeedsMoreThanFifty) {
    struct Case {
        float points;
        float banked;
        const char* quality;
    } cases[] = {{12.9f, 12.f, "Good drift"}, {50.f, 50.f, "Good drift"}, {50.5f, 50.f, "Excellent Drift"}};
    float total = 0.f;
    for (const auto& c : cases) {
        drift->driftincrement = c.points;
        driftSteps(1, 1.f);                // one step of 1 s: exactly c.points
        driftSteps(4, 1.f, false);         // counter 3 s after three steps, banked on the fourth
        total += c.banked;
        EXPECT_EQ(drift->totalDriftPoints, total) << c.points;
        EXPECT_EQ(text(ui->DriftQuality), c.quality) << c.points;
    }
}

TEST_F(DriftScoring, MultiplierStepNeedsMoreThanTheRateAndStopsAtTheMaximum) {
    driftSteps(20); // exactly 5 s of drift time
    EXPECT_EQ(drift->driftMultiplier, 1);
    EXPECT_EQ(text(ui->driftMultiplier), "");
    driftSteps(1);
    EXPECT_EQ(drift->driftMultiplier, 2);
    EXPECT_FLOAT_EQ(drift->lastMultiplyValue(), 10.f);
    EXPECT_EQ(text(ui->driftMultiplier), "x 2");

    drift->maxMultiply = 3;
    driftSteps(200); // 50 s more
    EXPECT_EQ(drift->driftMultiplier, 3);
    EXPECT_EQ(drift->lastMultiplyValue(), drift->multiplyRate * 3.f);
    driftSteps(13, 0.25f, false);
    EXPECT_EQ(drift->driftMultiplier, 1) << "banking resets the multiplier";
    EXPECT_EQ(drift->lastMultiplyValue(), drift->multiplyRate);
}

TEST_F(DriftScoring, ZeroDeltaFrameIsADriftingFrameThatAddsNothing) {
    driftSteps(4, 0.25f, false); // cool a little: counter 1 s
    driftSteps(1, 0.f);
    EXPECT_EQ(drift->currentDriftPoints, 0.f);
    EXPECT_EQ(drift->currentDriftTime, 0.f);
    EXPECT_EQ(drift->bonuspoints, 0.f);
    EXPECT_EQ(drift->successCounter(), 0.f) << "but it restarts the counter";
    EXPECT_FALSE(drift->lastDriftCounted());
    EXPECT_EQ(text(ui->driftStatus), "Drift !");
    driftSteps(13, 0.25f, false);
    EXPECT_EQ(drift->totalDriftPoints, 0.f) << "nothing to bank";
    EXPECT_EQ(text(ui->DriftQuality), "");
}

TEST_F(DriftScoring, ShortInterruptionContinuesTheSameDrift) {
    driftSteps(16);               // 4 s, 20 points
    driftSteps(8, 0.25f, false);  // 2 s pause
    driftSteps(8);                // 2 s more: the same drift, now with a bonus
    EXPECT_FLOAT_EQ(drift->currentDriftPoints, 30.f);
    EXPECT_FLOAT_EQ(drift->currentDriftTime, 6.f);
    EXPECT_EQ(drift->driftMultiplier, 2);
    EXPECT_FLOAT_EQ(drift->bonuspoints, 10.f) << "bonus only while the drift holds more than 20 points";
    EXPECT_EQ(text(ui->totalDriftPoints), "Bonus  10  cash");
    driftSteps(13, 0.25f, false);
    EXPECT_EQ(drift->totalDriftPoints, 30.f);
}

TEST_F(DriftScoring, JumpSuspensionCoolsAndBanksTheDrift) {
    driftSteps(8);
    drift->stopdrift = true;
    driftSteps(13); // drifting flag still true, but a jump is being scored
    EXPECT_EQ(drift->totalDriftPoints, 10.f);
    EXPECT_EQ(drift->currentDriftPoints, 0.f);
    driftSteps(8);
    EXPECT_EQ(drift->currentDriftPoints, 0.f) << "no new drift while suspended";
}

TEST_F(DriftScoring, FreshSceneBanksNothingAndSetsTheLowDragOnlyWhileSettling) {
    standIn->isGrounded = true;
    body->drag = 3.f;
    driftSteps(1, 0.25f, false);
    EXPECT_EQ(body->drag, DriftPointController::kGroundedDrag) << "settling sets the low drag";
    driftSteps(11, 0.25f, false);
    body->drag = 3.f;       // somebody else (a boost) sets the drag
    driftSteps(20, 0.25f, false);
    EXPECT_EQ(body->drag, 3.f) << "idle leaves the drag alone";
    EXPECT_EQ(drift->totalDriftPoints, 0.f);
    EXPECT_EQ(text(ui->DriftQuality), "");

    standIn->isGrounded = false;
    driftSteps(1);
    driftSteps(1, 0.25f, false);
    EXPECT_EQ(body->drag, DriftPointController::kDriftingDrag) << "cooling in the air keeps the drift drag";
}

TEST_F(DriftScoring, BonusIsPaidIntoCashASecondAfterTheBank) {
    rt.prefs().setInt("Cash", 100);
    driftSteps(24); // 6 s: 30 points, bonus 10
    driftSteps(13, 0.25f, false);
    EXPECT_EQ(text(ui->DriftQuality), "Good drift");
    EXPECT_EQ(cash(), 100) << "not before the message's second";
    advance(1.1f);
    EXPECT_EQ(cash(), 110);
    EXPECT_EQ(drift->bonuspoints, 0.f);
    EXPECT_EQ(text(ui->DriftQuality), "");
    EXPECT_EQ(text(ui->totalDriftPoints), "");
}

// The scorer takes its car's drift state every frame: a straight run scores nothing, a
// handbrake turn is scored while the rear slides and banked once the car runs straight again.
using DriftOnTheCourse = ScorersOnTheCourse;

TEST_F(DriftOnTheCourse, AHandbrakeTurnIsScoredFromTheCarsOwnState) {
    drift->driftincrement = 100.f; // whole points from a short slide
    c.run(0.5f);
    c.accelerateTo(50.f);
    EXPECT_FALSE(drift->drifting);
    EXPECT_EQ(drift->currentDriftPoints, 0.f) << "the straight run is no drift";

    c.hold(0.2f, 1.f, 0.f, 1.f);
    int differing = 0, driftingFrames = 0;
    for (int i = 0; i < 75; ++i) {
        c.run(0.02f);
        differing += drift->drifting != c.ctl->isDrifting() ? 1 : 0;
        driftingFrames += drift->drifting ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "the flag is the car's, frame by frame";
    EXPECT_GT(driftingFrames, 10);
    EXPECT_GT(drift->currentDriftPoints + drift->totalDriftPoints, 10.f);

    c.hold(0.f);
    c.run(5.f);
    EXPECT_FALSE(drift->drifting);
    EXPECT_EQ(drift->currentDriftPoints, 0.f);
    EXPECT_GE(drift->totalDriftPoints, 10.f) << "banked";
}

} // namespace
