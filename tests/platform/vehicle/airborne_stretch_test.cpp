// The airborne stretch on its own: what a take-off needs to count, and what ends it.
#include "platform/vehicle/AirborneStretch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr float kStep = 0.02f;

// Steps through a timeline of letters, one step each: 'g' on the ground, 'a' in the air,
// 'w' on the ground touching a wall, 'x' in the air touching a wall. Returns whether the
// stretch was active after each step, as '1'/'0'.
std::string run(const std::string& steps) {
    sk::AirborneStretch s;
    std::string out;
    for (char c : steps) {
        s.step(kStep, c == 'g' || c == 'w', c == 'w' || c == 'x');
        out += s.active() ? '1' : '0';
    }
    return out;
}

TEST(AirborneStretch, CountsOnlyTakeOffsClearOfWalls) {
    struct Case {
        const char* what;
        std::string steps, active;
    } cases[] = {
        {"a clean jump, landed", "gggaaaag", "00011110"},
        {"a wall touched in the air does not end it", "ggaaxxag", "00111110"},
        {"thrown up by a wall", "gwaaag", "000000"},
        {"a wall 0.4 s before take-off still counts against it", "w" + std::string(20, 'g') + "aa",
         std::string(23, '0')},
        {"a wall more than 0.5 s before take-off is forgotten", "w" + std::string(26, 'g') + "aa",
         std::string(27, '0') + "11"},
        {"a second jump after a wall-thrown one counts", "gwaag" + std::string(26, 'g') + "a",
         std::string(31, '0') + "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.steps), c.active) << c.what;
}

TEST(AirborneStretch, ResetForgetsTheFlightAndTheWall) {
    sk::AirborneStretch s;
    s.step(kStep, true, false);
    s.step(kStep, false, false);
    ASSERT_TRUE(s.active());
    s.reset();
    EXPECT_FALSE(s.active());
    EXPECT_FALSE(s.airborne());
    // A teleport into the air counts as a take-off again, with no wall remembered.
    s.step(kStep, true, true);
    s.reset();
    s.step(kStep, false, false);
    EXPECT_TRUE(s.active());
}

} // namespace
