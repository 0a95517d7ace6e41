// The running event's own rules: what a passed checkpoint means for each way of counting a
// chain, the countdown running out once, and the payout's count-up and single doubling.
#include "gameplay/RunningEvent.h"

#include <gtest/gtest.h>

namespace {

using Step = RunningEvent::ChainStep;

TEST(RunningEvent, ChainStepByGoal) {
    struct Case {
        ChainGoal goal;
        int passed;
        float target;
        int chainLength;
        Step step;
    } cases[] = {
        {ChainGoal::None, 3, 3.f, 3, Step::Nothing},
        {ChainGoal::RecordCount, 0, 2.f, 5, Step::Arm},
        {ChainGoal::RecordCount, 2, 2.f, 5, Step::Complete}, // the record's count, not the chain's
        {ChainGoal::RecordCount, 3, 2.f, 5, Step::Arm},      // past the target: the counter goes on
        {ChainGoal::WholeChain, 1, 0.f, 2, Step::Arm},
        {ChainGoal::WholeChain, 2, 0.f, 2, Step::Complete},
        {ChainGoal::WholeChain, 3, 0.f, 2, Step::Nothing},
    };
    for (const auto& c : cases) {
        RunningEvent e;
        e.currnetchk = c.passed;
        EXPECT_EQ(e.chainStep(c.goal, c.target, c.chainLength), c.step) << c.passed << " of " << c.chainLength;
    }
}

TEST(RunningEvent, CountdownRunsOutOnce) {
    RunningEvent e;
    EXPECT_EQ(e.tick(0.5f), RunningEvent::Tick::Idle);
    e.startTimer(1.f, true);
    EXPECT_EQ(e.tick(0.6f), RunningEvent::Tick::Counting);
    EXPECT_EQ(e.tick(0.6f), RunningEvent::Tick::Counting);
    EXPECT_EQ(e.tick(0.6f), RunningEvent::Tick::RanOut);
    EXPECT_FALSE(e.timerIsRunning);
    EXPECT_EQ(e.timeRemaining, 0.f);
    EXPECT_EQ(e.tick(0.6f), RunningEvent::Tick::Idle);
}

TEST(RunningEvent, PayoutCountsUpToTheSavedBalanceAndDoublesOnce) {
    RunningEvent e;
    e.Totalreward = 50.9f; // whole cash: 50
    e.beginPayout(100);
    const int saved = 150;
    int steps = 0;
    while (e.stillCounting()) {
        e.countUpStep(saved);
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(e.currentcoins, 50);
    EXPECT_EQ(e.totalcash, 150) << "never past the saved balance";
    ASSERT_TRUE(e.claimDoubling());
    e.showDoubled(200);
    EXPECT_EQ(e.currentcoins, 100);
    EXPECT_EQ(e.totalcash, 200);
    EXPECT_FALSE(e.claimDoubling());
    e.beginPayout(200);
    EXPECT_TRUE(e.claimDoubling()) << "a new payout may be doubled again";
}

} // namespace
