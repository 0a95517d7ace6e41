#include "ads/ShowAdsOnPannels.h"

#include "ads/AdsController.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

namespace {
// The loading overlay's time before the interstitial, then the interstitial's before the banners.
constexpr float kOverlayWait = 3.f, kInterstitialWait = 4.5f;
} // namespace

void ShowAdsOnPannels::describe(sk::Describe<ShowAdsOnPannels>& d) {
    d.field("IsNative", &ShowAdsOnPannels::IsNative)
        .field("IsCpBanner", &ShowAdsOnPannels::IsCpBanner)
        .field("_waitPlayAds", &ShowAdsOnPannels::_waitPlayAds)
        .field("_buttons", &ShowAdsOnPannels::_buttons)
        .method("IsInteractableButton", &ShowAdsOnPannels::IsInteractableButton);
}

void ShowAdsOnPannels::onEnable() {
    IsInteractableButton(false);
    startSequence(ShowAd());
}

sk::Sequence ShowAdsOnPannels::ShowAd() {
    running_ = true;
    co_await sk::waitRealtime(_waitPlayAds);
    AdsController* ads = AdsController::Instance(runtime());
    if (ads) sk::setActive(ads->_LoadingScreen, true);
    co_await sk::waitRealtime(kOverlayWait);
    ads = AdsController::Instance(runtime());
    if (ads) ads->ShowInterstitialGP();
    co_await sk::waitRealtime(kInterstitialWait);
    ads = AdsController::Instance(runtime());
    if (ads) {
        if (IsNative) ads->ShowBannerNative();
        if (IsCpBanner) ads->ShowBannerCp();
        sk::setActive(ads->_LoadingScreen, false);
    }
    IsInteractableButton(true);
    running_ = false;
}

void ShowAdsOnPannels::onDisable() {
    // Taking banners away never makes a controller (the scene may be unloading).
    AdsController* ads = AdsController::_instance.get();
    // A panel hidden before its sequence ended leaves neither the overlay up nor its buttons
    // locked (the sequence ends with the object).
    if (running_) {
        running_ = false;
        if (ads) sk::setActive(ads->_LoadingScreen, false);
        IsInteractableButton(true);
    }
    // Comes after the cleanup above, because the buttons have to unlock without a controller as
    // well.
    if (!ads) return;
    if (IsNative) ads->HideBannerNative();
    if (IsCpBanner) ads->HideBannerCp();
}

void ShowAdsOnPannels::IsInteractableButton(bool status) {
    // Locked, the buttons say for how long: the whole of the ads' sequence.
    const double unlocksAt = status ? 0.0 : runtime().time().realtime + _waitPlayAds + kOverlayWait + kInterstitialWait;
    for (const auto& entry : _buttons)
        if (sk::Button* b = entry.get()) {
            b->interactable = status;
            b->unlocksAt = unlocksAt;
        }
}
