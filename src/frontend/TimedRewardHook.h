#pragma once
// The game's side of the timed reward: while enabled, each claimed timed reward is logged and
// its amount added to the saved total "MY_REWARD_KEY", saved to disk at once. Nothing spends
// that total.
#include "frontend/TimedRewards.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

class TimedRewardHook : public sk::Component {
public:
    sk::Ref<TimedRewards> timedRewards; // null: the scene's timed reward

    void onEnable() override;
    void onDisable() override;

    static void describe(sk::Describe<TimedRewardHook>& d);

private:
    void claimed(int index);
    sk::Ref<TimedRewards> listeningTo_;
    int listener_ = 0;
};
