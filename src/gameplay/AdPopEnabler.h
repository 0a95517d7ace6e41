#pragma once
// The free-cash popup countdown: 120 s of game time outside challenge events, then the gameplay
// controller opens its free-cash video popup. Its state is two static fields shared by every
// instance; the gameplay controller stops it when an event starts, lets it run on when the
// event is left and restarts it when the popup closes.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

class AdPopEnabler : public sk::Component {
public:
    static bool WatchVideotimerIsRunning;
    static float WatchVideotimeRemaining;

    void onFirstFrame() override;
    void onUpdate() override;

    static void describe(sk::Describe<AdPopEnabler>& d);
};
