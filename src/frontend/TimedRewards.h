#pragma once
// A timed reward: one of its rewards can be claimed once the wait since the last claim (real
// time, counted while the scene runs) is over. A claim tells the listeners which reward it was;
// what a reward gives is the listeners' business (TimedRewardHook).
#include "frontend/RewardCalendar.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

#include <functional>
#include <utility>
#include <vector>

class TimedRewards : public sk::Component {
public:
    static sk::Ref<TimedRewards> instance;

    std::vector<Reward> rewards;
    float waitSeconds = 3600.f; // real seconds between claims
    float readyIn = 0.f;        // seconds until the next claim is possible; 0: now

    // Claims reward `index` when the wait is over (else logs why not).
    void ClaimReward(int index);
    int addClaimListener(std::function<void(int index)> f);
    void removeClaimListener(int id);

    void onCreate() override;
    void onUpdate() override;

    static void describe(sk::Describe<TimedRewards>& d);

private:
    std::vector<std::pair<int, std::function<void(int)>>> listeners_;
    int lastId_ = 0;
};
