/*
 * Counts a shared clock down frame by frame and calls GameManager when the time is used up.
 * onFirstFrame sets the clock to its full length and starts it; onUpdate then takes off the
 * frame's time until nothing is left. Because the clock is static, two active instances would run
 * it down twice as fast.
 */
#include "gameplay/AdPopEnabler.h"

#include "gameplay/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/registry/Registry.h"

bool AdPopEnabler::WatchVideotimerIsRunning = false;
float AdPopEnabler::WatchVideotimeRemaining = 120.f;

void AdPopEnabler::describe(sk::Describe<AdPopEnabler>& d) {
    d.staticField("WatchVideotimerIsRunning", &AdPopEnabler::WatchVideotimerIsRunning)
        .staticField("WatchVideotimeRemaining", &AdPopEnabler::WatchVideotimeRemaining);
}

void AdPopEnabler::onFirstFrame() {
    WatchVideotimeRemaining = 120.f;
    WatchVideotimerIsRunning = true;
}

void AdPopEnabler::onUpdate() {
    if (!WatchVideotimerIsRunning) return;
    if (WatchVideotimeRemaining > 0.f) {
        // The frame that uses up the time still returns: 0.01 left minus 0.016 gives -0.006, and
        // the next update ends the countdown.
        WatchVideotimeRemaining -= time().deltaTime;
        return;
    }
    sk::Log::write("Time has run out!");
    // Stopped before the call below, so that a restart made during that call is not overwritten.
    WatchVideotimerIsRunning = false;
    WatchVideotimeRemaining = 0.f;
    if (GameManager* gm = GameManager::instance.get())
        gm->WatchvideoInfo(true);
    else
        sk::Log::write("AdPopEnabler: no gameplay controller; the free-cash popup cannot open");
}
