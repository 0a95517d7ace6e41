/*
 * On the first frame a click listener is put on the button; a click then runs ShowWatchVideo,
 * which passes this component's rewards to the shared ad controller and asks it for the video.
 */
#include "ads/WatchVideo.h"

#include "ads/AdsController.h"
#include "gameplay/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

void WatchVideo::describe(sk::Describe<WatchVideo>& d) {
    d.field("WatchVideoButton", &WatchVideo::WatchVideoButton)
        .field("RewadFunction", &WatchVideo::RewadFunction)
        .method("ShowWatchVideo", &WatchVideo::ShowWatchVideo)
        .method("disablepopup", &WatchVideo::disablepopup);
}

void WatchVideo::onFirstFrame() {
    if (WatchVideoButton.empty()) WatchVideoButton = object().getRef<sk::Button>();
    sk::Button* button = WatchVideoButton.get();
    if (!button) {
        sk::Log::write("WatchVideo on " + object().name + ": no button to listen to");
        return;
    }
    // The listener outlives this call, so it holds a reference and tests it at click time instead
    // of keeping a bare this.
    sk::Ref<WatchVideo> self = sk::refTo(this);
    button->onClick.addListener([self] {
        if (WatchVideo* w = self.get()) w->ShowWatchVideo();
    });
}

void WatchVideo::ShowWatchVideo() {
    AdsController* ads = AdsController::Instance(runtime());
    if (!ads || !ads->IsRewaredVideo()) return;
    // The video already on its way keeps the reward of the button that started it.
    if (ads->rewardedBusy()) return;
    // Set after both checks and before the show call, so a refused click leaves the controller's
    // reward as it was.
    ads->OnUserEarnedRewardEvent = RewadFunction;
    ads->ShowWatchVideoAD("Admob");
}

void WatchVideo::disablepopup() {
    if (GameManager* gm = GameManager::instance.get()) gm->WatchvideoInfo(false);
}
