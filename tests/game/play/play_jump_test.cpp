// Jump scoring on scripted inputs: what makes a jumping frame, banking and quality texts, the
// suspension of drift scoring and the bonus paid by the jump message; and on the test course,
// scoring the flight off the ramp from the car's own state.
#include "play_fixture.h"

#include <algorithm>

namespace {

using JumpScoring = PlayScene;

TEST_F(JumpScoring, NoJumpFrameWithoutEveryCondition) {
    struct Case {
        const char* what;
        bool jumping;
        float kmh;
        bool rayHit;
        bool drifting;
    } cases[] = {
        {"never had a wheel off the ground", false, 60.f, false, false},
        {"ground within the ray", true, 60.f, true, false},
        {"at exactly the minimum speed", true, 10.f, false, false},
        {"while drifting", true, 60.f, false, true},
    };
    for (const auto& c : cases) {
        drift->drifting = c.drifting;
        jumpSteps(4, 0.25f, c.jumping, c.kmh, c.rayHit);
        EXPECT_EQ(jump->currentjumpPoints, 0.f) << c.what;
        EXPECT_FALSE(drift->stopdrift) << c.what;
        EXPECT_EQ(text(ui->JumpStatus), "") << c.what;
    }
    drift->drifting = false;
    jumpSteps(1, 0.25f, true, 10.5f);
    EXPECT_FLOAT_EQ(jump->currentjumpPoints, 1.25f);
    EXPECT_TRUE(drift->stopdrift);
    EXPECT_EQ(text(ui->JumpStatus), "Jump !");
    EXPECT_EQ(text(ui->currentjumpPoints), "1 m");
}

TEST_F(JumpScoring, BanksOneFrameAfterTheCounterAndNamesTheQuality) {
    struct Case {
        float points;
        const char* quality;
    } cases[] = {{50.f, "Good jump"}, {50.5f, "Awesome jump"}, {3.f, "Good jump"}};
    for (const auto& c : cases) {
        jump->jumpincrement = c.points;
        jumpSteps(1, 1.f);
        jumpSteps(3, 1.f, true, 60.f, true); // landed: the counter reaches 3 s
        EXPECT_FLOAT_EQ(jump->currentjumpPoints, c.points);
        jumpSteps(1, 1.f, true, 60.f, true);
        EXPECT_EQ(jump->currentjumpPoints, 0.f) << c.points;
        EXPECT_EQ(text(ui->JumpQuality), c.quality) << c.points;
        EXPECT_EQ(text(ui->JumpStatus), "");
        advance(1.1f); // the message ends
    }
}

TEST_F(JumpScoring, MultiplierBonusAndPayment) {
    rt.prefs().setInt("Cash", 7);
    jumpSteps(20); // exactly 5 s in the air, 25 points
    EXPECT_EQ(jump->jumpMultiplier, 1);
    jumpSteps(1);
    EXPECT_EQ(jump->jumpMultiplier, 2);
    EXPECT_EQ(text(ui->jumpMultiplier), "x 2");
    // Bonus from the 17th step on (21.25 points): 5 steps of 1.25.
    EXPECT_FLOAT_EQ(jump->jumpbonuspoints, 6.25f);
    EXPECT_EQ(text(ui->totalJumpPoints), "Bonus  6  cash");
    jumpSteps(13, 0.25f, true, 60.f, true);
    EXPECT_EQ(text(ui->JumpQuality), "Good jump");
    EXPECT_TRUE(drift->stopdrift) << "drift scoring stays suspended until the message ends";
    advance(1.1f);
    EXPECT_FALSE(drift->stopdrift);
    EXPECT_EQ(cash(), 13) << "the bonus is truncated when paid";
    EXPECT_EQ(jump->jumpbonuspoints, 0.f);
    EXPECT_EQ(text(ui->totalJumpPoints), "");
    EXPECT_EQ(text(ui->JumpQuality), "");
}

TEST_F(JumpScoring, WithoutTheJumpMessageDriftScoringStaysSuspended) {
    ui->isJump = false;
    rt.prefs().setInt("Cash", 0);
    jumpSteps(20);
    jumpSteps(13, 0.25f, true, 60.f, true);
    advance(2.f);
    EXPECT_TRUE(drift->stopdrift);
    EXPECT_EQ(cash(), 0);
    EXPECT_GT(jump->jumpbonuspoints, 0.f) << "never paid";
    EXPECT_EQ(text(ui->JumpQuality), "");
}

TEST_F(JumpScoring, GroundRayFindsTheGroundBelowButNotTheCarItself) {
    // The car's own box surrounds the ray's start and reaches below it.
    car->addComponent<sk::BoxCollider>()->size = {2.f, 4.f, 4.f};
    SceneObject* ground = rt.scene().createObject("Ground");
    ground->addComponent<sk::BoxCollider>()->size = {50.f, 1.f, 50.f};
    car->setPosition({0.f, 2.5f, 0.f}); // ground top at 0.5: 2 units below
    frame();
    EXPECT_TRUE(jump->castGroundRay());
    car->setPosition({0.f, 4.f, 0.f}); // 3.5 units: out of reach
    frame();
    EXPECT_FALSE(jump->castGroundRay());
}

TEST_F(JumpScoring, RayFromAnOriginAtRoadLevelStartsInTheChassis) {
    SceneObject* ground = rt.scene().createObject("Ground");
    ground->addComponent<sk::BoxCollider>()->size = {50.f, 1.f, 50.f};
    car->setPosition({0.f, 0.45f, 0.f}); // the origin sinks just into the road, as a car's does
    frame();
    EXPECT_FALSE(jump->castGroundRay()) << "a ray starting inside the ground never finds it";
    jump->groundRayHeight = 0.85f;
    EXPECT_TRUE(jump->castGroundRay());
}

// The scorer takes its car's air-stretch state every frame: the flight off the ramp is scored
// and suspends drift scoring; the run up the ramp, on four wheels, is not.
using JumpOnTheCourse = ScorersOnTheCourse;

TEST_F(JumpOnTheCourse, TheFlightOffTheRampIsScoredFromTheCarsOwnState) {
    c.place({course::kRampLane, 0.05f, 0.f});
    c.run(0.5f);
    c.hold(1.f);
    int differing = 0, airFrames = 0;
    float most = 0.f;
    bool scoredBeforeTheEdge = false;
    for (int i = 0; i < 300; ++i) {
        c.run(0.02f);
        differing += jump->jumping != c.ctl->inAirStretch() ? 1 : 0;
        airFrames += jump->jumping ? 1 : 0;
        most = std::max(most, jump->currentjumpPoints);
        if (c.car->position().z < course::kRampStart + course::kRampLength)
            scoredBeforeTheEdge = scoredBeforeTheEdge || jump->currentjumpPoints > 0.f;
    }
    EXPECT_EQ(differing, 0) << "the flag is the car's, frame by frame";
    EXPECT_GT(airFrames, 20);
    EXPECT_FALSE(scoredBeforeTheEdge);
    EXPECT_GT(most, 0.f) << "the flight scored";
    EXPECT_TRUE(drift->stopdrift) << "drift scoring is suspended (no HUD message ends it here)";
    EXPECT_FALSE(jump->jumping) << "landed";
}

} // namespace
