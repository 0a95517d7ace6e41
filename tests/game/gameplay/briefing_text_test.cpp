// The briefing goal texts: every kind's sentence, singular counts, drift levels without
// checkpoints, and damaged figures (negative, fractional, not a number, huge) or no record.
#include "gameplay/BriefingText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Compares whole sentences, so wording, singular forms and line breaks are all fixed here. A drift
// level with 0 checkpoints drops that clause entirely instead of saying "0 checkpoints".
TEST(BriefingText, StatesGoalAndTimeForEveryKind) {
    LevelDrifting d;
    d.TotalDriftPoints = 150.f;
    d.Checkpoint = 2.f;
    d.Duration = 90.f;
    EXPECT_EQ(BriefingText::drift(&d), "Slide to bank 150 drift points and pass 2 checkpoints. Points count once a drift ends.\nTime: 90 s");
    d.Checkpoint = 0.f;
    d.TotalDriftPoints = 1.f;
    EXPECT_EQ(BriefingText::drift(&d), "Slide to bank 1 drift point. Points count once a drift ends.\nTime: 90 s");

    DestructionCheckpoint x;
    x.Obstacles = 12.f;
    // Times are rounded to whole seconds, so 75.5 is shown as 76.
    x.Duration = 75.5f;
    EXPECT_EQ(BriefingText::destruction(&x),
              "Score 12 destruction points by knocking over the objects: green ones add points, red ones take points away.\nTime: 76 s");

    LevelCheckpoint c;
    c.Totalcheckpoint = 1.f;
    c.Duration = 60.f;
    EXPECT_EQ(BriefingText::checkpoints(&c), "Drive through all 1 checkpoint in order.\nTime: 60 s");

    LevelParking p;
    p.Duration = 45.f;
    EXPECT_EQ(BriefingText::parking(&p), "Drive to the marked parking spot and park inside it.\nTime: 45 s");

    // A missing record gives an empty text for each kind, so callers may pass null.
    EXPECT_EQ(BriefingText::drift(nullptr), "");
    EXPECT_EQ(BriefingText::parking(nullptr), "");
    EXPECT_EQ(BriefingText::destruction(nullptr), "");
    EXPECT_EQ(BriefingText::checkpoints(nullptr), "");
}

// Counts are rounded to the nearest whole number and kept between 0 and 1000000000. 2.5 reads as 3
// and -5 as 0. Infinity and not-a-number read as 0, whereas a huge finite value such as 3e20 stops
// at the upper end.
TEST(BriefingText, DamagedFiguresReadAsWholeCounts) {
    const struct {
        float v;
        const char* shown;
    } cases[] = {{-5.f, "0"}, {0.f, "0"}, {2.0004f, "2"}, {2.5f, "3"}, {std::nanf(""), "0"},
                 {std::numeric_limits<float>::infinity(), "0"}, {3e20f, "1000000000"}};
    for (const auto& c : cases) EXPECT_EQ(BriefingText::count(c.v), c.shown) << c.v;
}
