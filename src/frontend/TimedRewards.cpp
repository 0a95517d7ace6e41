/*
 * Holds a list of rewards behind one shared countdown. onUpdate runs readyIn down to zero, and
 * ClaimReward then accepts any valid index, restarts the wait and tells the listeners, which do
 * the paying.
 */
#include "frontend/TimedRewards.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/registry/Registry.h"

#include <algorithm>

sk::Ref<TimedRewards> TimedRewards::instance;

void TimedRewards::describe(sk::Describe<TimedRewards>& d) {
    d.staticField("instance", &TimedRewards::instance)
        .field("rewards", &TimedRewards::rewards)
        .field("waitSeconds", &TimedRewards::waitSeconds)
        .field("readyIn", &TimedRewards::readyIn)
        .method("ClaimReward", &TimedRewards::ClaimReward);
}

void TimedRewards::onCreate() { instance = sk::refTo(this); }

// Unscaled time keeps the wait running when game time is slowed or stopped.
void TimedRewards::onUpdate() { readyIn = std::max(0.f, readyIn - time().unscaledDeltaTime); }

void TimedRewards::ClaimReward(int index) {
    if (index < 0 || index >= static_cast<int>(rewards.size())) {
        sk::Log::write("TimedRewards: there is no reward " + std::to_string(index));
        return;
    }
    if (readyIn > 0.f) {
        sk::Log::write("TimedRewards: the next reward is not ready yet");
        return;
    }
    // Restarted before the listeners run, so with a positive wait a listener that claims again is
    // refused.
    readyIn = std::max(0.f, waitSeconds);
    const auto listeners = listeners_; // a listener may stop listening while told
    for (const auto& [id, f] : listeners) f(index);
}

int TimedRewards::addClaimListener(std::function<void(int)> f) {
    listeners_.push_back({++lastId_, std::move(f)});
    return lastId_;
}

void TimedRewards::removeClaimListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}
