// The player's key bindings: what they drive, the one-frame presses, taking a key into a slot,
// conflicts, and the saved text read back (damaged texts included).
#include "platform/input/Input.h"

#include <gtest/gtest.h>

using sk::Action;
using sk::Input;
using sk::KeyBindings;

namespace {

void frame(Input& in, KeyBindings::Held held) {
    in.driving = {};
    in.setHeld(std::move(held));
    in.applyBindings();
}

TEST(KeyBindings, HeldInputsDriveThroughTheirActionsAndPressOnce) {
    Input in;
    frame(in, {{"Up", 1.f}, {"A", 1.f}, {"Pad RT", 0.3f}, {"Escape", 1.f}});
    EXPECT_FLOAT_EQ(in.driving.throttle, 1.f);
    EXPECT_FLOAT_EQ(in.driving.steer, -1.f);
    EXPECT_TRUE(in.backPressed);
    EXPECT_TRUE(in.actionPressed(Action::Back));
    in.endFrame();
    // Still held: no second press. Both steering keys: straight on. An analogue trigger counts
    // as it is, and a runner's own input stays when it is the stronger.
    in.driving = {};
    in.driving.throttle = 0.6f;
    in.setHeld({{"Escape", 1.f}, {"A", 1.f}, {"D", 1.f}, {"Pad RT", 0.3f}});
    in.applyBindings();
    EXPECT_FALSE(in.backPressed);
    EXPECT_FLOAT_EQ(in.driving.steer, 0.f);
    EXPECT_FLOAT_EQ(in.driving.throttle, 0.6f);
    frame(in, {{"Pad RT", 0.3f}});
    EXPECT_FLOAT_EQ(in.driving.throttle, 0.3f);
}

TEST(KeyBindings, AWaitingSlotTakesTheNextSuitableInputAndNothingElseRuns) {
    Input in;
    frame(in, {{"W", 1.f}});
    in.captureInto(Action::Gas, 0);
    // W was already down: not a new press. A pad button does not go into a key slot.
    frame(in, {{"W", 1.f}, {"Pad X", 1.f}});
    EXPECT_TRUE(in.capturing());
    frame(in, {{"W", 1.f}, {"I", 1.f}});
    EXPECT_FALSE(in.capturing());
    EXPECT_EQ(in.bindings().input(Action::Gas, 0), "I");
    EXPECT_FLOAT_EQ(in.driving.throttle, 0.f); // the frame that took the key drives nothing
    frame(in, {{"W", 1.f}});
    EXPECT_FLOAT_EQ(in.driving.throttle, 0.f); // the old key no longer drives
    frame(in, {{"I", 1.f}});
    EXPECT_FLOAT_EQ(in.driving.throttle, 1.f);

    // Escape gives up and changes nothing, and does not go back either.
    in.captureInto(Action::Brake, 1);
    frame(in, {{"Escape", 1.f}});
    EXPECT_FALSE(in.capturing());
    EXPECT_FALSE(in.backPressed);
    EXPECT_EQ(in.bindings().input(Action::Brake, 1), "Down");
    frame(in, {});
    in.captureInto(Action::Handbrake, 3);
    frame(in, {{"Space", 1.f}, {"Pad RB", 1.f}});
    EXPECT_EQ(in.bindings().input(Action::Handbrake, 3), "Pad RB");
}

TEST(KeyBindings, ConflictsAreNamedBothWays) {
    KeyBindings b;
    EXPECT_TRUE(b.conflictsOf(Action::Gas, 0).empty());
    ASSERT_TRUE(b.bind(Action::Handbrake, 1, "W"));
    EXPECT_EQ(b.conflictsOf(Action::Handbrake, 1), (std::vector<std::pair<Action, int>>{{Action::Gas, 0}}));
    EXPECT_EQ(b.conflictsOf(Action::Gas, 0), (std::vector<std::pair<Action, int>>{{Action::Handbrake, 1}}));
    // Misplaced inputs and separators of the saved text are refused.
    EXPECT_FALSE(b.bind(Action::Gas, 2, "W"));
    EXPECT_FALSE(b.bind(Action::Gas, 0, "Pad A"));
    EXPECT_FALSE(b.bind(Action::Gas, 0, "a;b"));
    EXPECT_FALSE(b.bind(Action::Gas, KeyBindings::kSlots, "W"));
    b.resetToDefaults();
    EXPECT_TRUE(b.isDefault());
}

TEST(KeyBindings, SavedTextRoundTripsAndDamageKeepsTheDefaults) {
    KeyBindings b;
    b.bind(Action::Gas, 0, "I");
    b.bind(Action::Screenshot, 3, "Pad Back");
    KeyBindings read;
    EXPECT_TRUE(read.load(b.save()));
    EXPECT_EQ(read.save(), b.save());

    struct Case {
        const char* text;
        bool clean;
        const char* gasKey;
        const char* brakeKey;
    };
    const Case cases[] = {
        {"", true, "W", "S"},
        {"Gas=I", true, "I", "S"},             // slots it does not list are empty
        {"Nitro=N;Gas=I,,,", false, "I", "S"}, // an unknown action is skipped
        {"Gas=Pad A,Up,,", false, "W", "S"},   // a pad input in a key slot keeps the default
        {"Gas=I,Up,,,extra", false, "I", "S"},
        {"garbage", false, "W", "S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KeyBindings k;
        EXPECT_EQ(k.load(c.text), c.clean);
        EXPECT_EQ(k.input(Action::Gas, 0), c.gasKey);
        EXPECT_EQ(k.input(Action::Brake, 0), c.brakeKey);
    }
}

} // namespace
