/*
 * Keeps an event's countdown, judges its checkpoint count and works out the payout figures as
 * plain numbers for a caller to show. The caller sets each part up first: startTimer before tick,
 * and beginPayout before countUpStep, claimDoubling and showDoubled. The payout methods take the
 * saved balance as an argument and change only the shown figures, never the saved cash.
 */
#include "gameplay/RunningEvent.h"

#include "platform/core/Saturate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {
// The payout's shown figures add up within the saved integer's range.
int figurePlus(int a, long long b) { return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX)); }
} // namespace

// --- timer --------------------------------------------------------------------------------------

void RunningEvent::startTimer(float maxtime, bool isstart) {
    timeRemaining = maxtime;
    timerIsRunning = isstart;
}

RunningEvent::Tick RunningEvent::tick(float deltaTime) {
    if (!timerIsRunning) return Tick::Idle;
    // The step that crosses zero still reports Counting: with 0.01 left and a step of 0.02,
    // timeRemaining stays at -0.01 until the next tick sets it to 0 and reports RanOut.
    if (timeRemaining > 0.f) {
        timeRemaining -= deltaTime;
        return Tick::Counting;
    }
    timerIsRunning = false;
    timeRemaining = 0.f;
    return Tick::RanOut;
}

std::string RunningEvent::countdownText(float timeToDisplay) {
    // One second ahead, so the last second reads 00:01 rather than 00:00.
    const double u = static_cast<double>(timeToDisplay) + 1.0;
    const double minutes = std::floor(u / 60.0);
    const double seconds = std::floor(std::fmod(u, 60.0));
    // Rounded down, never up: 0.9996 of a second must not read as 1000.
    const double thousandths = std::floor(std::fmod(u, 1.0) * 1000.0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02.0f:%02.0f:%03.0f", minutes, seconds, thousandths);
    return buf;
}

// --- target -------------------------------------------------------------------------------------

RunningEvent::ChainStep RunningEvent::chainStep(ChainGoal goal, float target, int chainLength) const {
    switch (goal) {
    case ChainGoal::None:
        return ChainStep::Nothing;
    case ChainGoal::RecordCount:
        return static_cast<float>(currnetchk) == target ? ChainStep::Complete : ChainStep::Arm;
    case ChainGoal::WholeChain:
        // In a chain of 3, counts 0 to 2 arm, 3 completes and 4 does nothing.
        if (currnetchk < chainLength) return ChainStep::Arm;
        return currnetchk == chainLength ? ChainStep::Complete : ChainStep::Nothing;
    }
    return ChainStep::Nothing;
}

// --- payout -------------------------------------------------------------------------------------

int RunningEvent::wholeReward() const { return std::max(0, sk::saturatingCast<int>(Totalreward)); }

void RunningEvent::beginPayout(int savedCash) {
    currentcoins = 0;
    rewardDoubled_ = false;
    totalcash = savedCash;
}

void RunningEvent::holdTotalTo(int savedCash) { totalcash = std::min(totalcash, savedCash); }

void RunningEvent::countUpStep(int savedCash) {
    // Whole cash, as saved: a float would show 2147483647 as 2147483648.
    currentcoins = figurePlus(currentcoins, 20);
    totalcash = figurePlus(totalcash, 20);
    currentcoins = std::clamp(currentcoins, 0, wholeReward());
    // With a reward of 50, 100 before the payout and 150 saved, the steps show 20/120, 40/140 and
    // 50/150; the last total reaches 160 before it is held here.
    holdTotalTo(savedCash);
}

bool RunningEvent::claimDoubling() {
    if (rewardDoubled_) return false;
    rewardDoubled_ = true;
    return true;
}

// Needs the balance saved after doubling, or the cap holds the total back. A later countUpStep
// would clamp currentcoins to the single reward again.
void RunningEvent::showDoubled(int savedCash) {
    currentcoins = figurePlus(currentcoins, wholeReward());
    totalcash = figurePlus(totalcash, wholeReward());
    holdTotalTo(savedCash);
}
