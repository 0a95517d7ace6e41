/*
 * Fills one ad slot with either the controller's native banner or its own rotating pictures,
 * decided anew at each enable. The rotation is an endless sequence that shares currentAds with the
 * tap handler, which is how a tap finds the link of the displayed picture. Disabling asks an
 * existing controller to hide its banner, whichever of the two was chosen.
 */
#include "ads/CPAds.h"

#include "ads/AdsController.h"
#include "ads/StoreLinks.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

void CPAdInfo::describe(sk::Describe<CPAdInfo>& d) {
    d.field("cpImg", &CPAdInfo::cpImg).field("linkgame", &CPAdInfo::linkgame);
}

void CPAds::describe(sk::Describe<CPAds>& d) {
    d.field("isEnablebool", &CPAds::isEnablebool)
        .field("cpAdsInfo", &CPAds::cpAdsInfo)
        .field("Adsimg", &CPAds::Adsimg)
        .field("currentAds", &CPAds::currentAds)
        .method("Ads", &CPAds::Ads)
        .method("CustomAdsUnActive", &CPAds::CustomAdsUnActive)
        .method("ClickAds", &CPAds::ClickAds);
}

void CPAds::onEnable() {
    // This path keeps currentAds and the widget's active state as they are, while Ads() switches
    // the widget on and starts over from 0.
    if (isEnablebool) {
        rotate();
        return;
    }
    AdsController* ads = AdsController::Instance(runtime());
    if (!ads || !ads->IsInternetAvailable()) {
        Ads();
        return;
    }
    CustomAdsUnActive();
    ads->ShowBannerNative();
}

void CPAds::onDisable() {
    // Never makes a controller: the scene may be unloading.
    AdsController* ads = AdsController::_instance.get();
    if (ads && !ads->isDestroyed()) ads->HideBannerNative();
}

void CPAds::Ads() {
    if (sk::Image* image = Adsimg.get()) image->object().setActive(true);
    currentAds = 0;
    rotate();
}

void CPAds::CustomAdsUnActive() {
    if (sk::Image* image = Adsimg.get()) image->object().setActive(false);
}

void CPAds::rotate() {
    // StartAdsCp indexes the list without asking whether it is empty.
    if (cpAdsInfo.empty()) {
        sk::Log::write("CPAds: no pictures to show");
        return;
    }
    startSequence(StartAdsCp());
}

sk::Sequence CPAds::StartAdsCp() {
    for (;;) {
        sk::Log::write(std::to_string(currentAds));
        ++currentAds;
        // With 3 entries, 2 steps to 3 and wraps to 0; with one entry, 0 steps to 1 and shows
        // entry 0 again. A negative start such as -5 steps to -4 and also becomes 0.
        if (currentAds >= static_cast<int>(cpAdsInfo.size()) || currentAds < 0) currentAds = 0;
        if (sk::Image* image = Adsimg.get()) image->sprite = cpAdsInfo[static_cast<std::size_t>(currentAds)].cpImg;
        co_await sk::waitRealtime(5.f);
    }
}

void CPAds::ClickAds() {
    if (currentAds < 0 || currentAds >= static_cast<int>(cpAdsInfo.size())) return;
    StoreLinks::open(runtime(), cpAdsInfo[static_cast<std::size_t>(currentAds)].linkgame, "CPAds");
}
