/*
 * Defines the shared watch-video timer state, a running flag and a remaining time starting at 120,
 * registered by name.
 */
#include "ads/AdPopEnabler.h"

bool AdPopEnabler::WatchVideotimerIsRunning = false;
float AdPopEnabler::WatchVideotimeRemaining = 120.f;

void AdPopEnabler::describe(sk::Describe<AdPopEnabler>& d) {
    d.staticField("WatchVideotimerIsRunning", &AdPopEnabler::WatchVideotimerIsRunning)
        .staticField("WatchVideotimeRemaining", &AdPopEnabler::WatchVideotimeRemaining);
}
