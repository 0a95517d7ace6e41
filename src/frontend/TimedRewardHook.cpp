/*
 * Adds the amounts of claimed timed rewards to a saved total. onEnable subscribes to a
 * TimedRewards object, whose claims then arrive in claimed, and onDisable ends the subscription.
 * The source and the listener id are kept together between the two calls, because both are needed
 * to unsubscribe.
 */
#include "frontend/TimedRewardHook.h"

#include "base/Cash.h"
#include "base/SavedKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"

void TimedRewardHook::describe(sk::Describe<TimedRewardHook>& d) { d.field("timedRewards", &TimedRewardHook::timedRewards); }

void TimedRewardHook::onEnable() {
    TimedRewards* rewards = timedRewards.get() ? timedRewards.get() : TimedRewards::instance.get();
    if (!rewards) return;
    // The listener holds a reference and not the bare pointer, so a claim that arrives when the
    // hook can no longer be resolved is dropped.
    const sk::Ref<TimedRewardHook> self = sk::refTo(this);
    // Remembers the object actually subscribed to, as timedRewards or the shared instance may
    // point elsewhere by the time onDisable runs.
    listeningTo_ = sk::refTo(rewards);
    listener_ = rewards->addClaimListener([self](int index) {
        if (TimedRewardHook* hook = self.get()) hook->claimed(index);
    });
}

void TimedRewardHook::onDisable() {
    if (TimedRewards* rewards = listeningTo_.get()) rewards->removeClaimListener(listener_);
    listeningTo_.reset();
}

// An index outside the reward list is ignored. With 300 saved and a reward of 50, the new total is
// 350.
void TimedRewardHook::claimed(int index) {
    const TimedRewards* rewards = listeningTo_.get();
    if (!rewards || index < 0 || index >= static_cast<int>(rewards->rewards.size())) return;
    const Reward& r = rewards->rewards[static_cast<std::size_t>(index)];
    sk::Log::write("Timed reward claimed: " + r.unit + " " + std::to_string(r.amount));
    auto& prefs = runtime().prefs();
    // The sum is held at the saved integer's ends, like cash.
    prefs.setInt(keys::MY_REWARD_KEY, cashPlus(prefs.getInt(keys::MY_REWARD_KEY, 0), r.amount));
    prefs.flush();
}
