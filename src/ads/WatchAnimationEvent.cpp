/*
 * Looks up each event's target at the moment the event arrives and does nothing when there is
 * none.
 */
#include "ads/WatchAnimationEvent.h"

#include "gameplay/GameManager.h"
#include "platform/registry/Registry.h"

void WatchAnimationEvent::describe(sk::Describe<WatchAnimationEvent>& d) {
    d.field("_watchVideo", &WatchAnimationEvent::_watchVideo)
        .method("disablepopup", &WatchAnimationEvent::disablepopup)
        .method("WatchVideo", &WatchAnimationEvent::WatchVideo);
}

void WatchAnimationEvent::disablepopup() {
    if (GameManager* gm = GameManager::instance.get()) gm->WatchvideoInfo(false);
}

void WatchAnimationEvent::WatchVideo() {
    // The leading :: is needed because inside this class WatchVideo names the method.
    if (::WatchVideo* w = _watchVideo.get()) w->ShowWatchVideo();
}
