/*
 * Enters the ad components and their records in the registry by name and tells it how to find the
 * ad controller as an AdService. The plain finder reports what AdsController::_instance holds now;
 * the one tagged AdServiceOnDemand goes through AdsController::Instance instead.
 */
#include "ads/AdsTypes.h"

#include "ads/AdsController.h"
#include "ads/BannerCp.h"
#include "ads/BannerRandom.h"
#include "ads/CPAds.h"
#include "ads/InitializeAds.h"
#include "ads/ShowAdsOnPannels.h"
#include "ads/WatchAnimationEvent.h"
#include "ads/WatchVideo.h"
#include "platform/registry/Codecs.h"
#include "platform/registry/Registry.h"

void registerAdsTypes(sk::Registry& registry) {
    registry.add<AdsController>("AdsController");
    // Asking whether there is an ad controller never makes one; asking on demand does.
    registry.provideService<AdService>([](sk::Runtime&) -> AdService* {
        AdsController* c = AdsController::_instance.get();
        // A controller already marked destroyed counts as none, so a caller that tests for null is
        // not handed one on its way out.
        return c && !c->isDestroyed() ? c : nullptr;
    });
    registry.provideService<AdService, AdServiceOnDemand>(
        [](sk::Runtime& runtime) -> AdService* { return AdsController::Instance(runtime); });
    registry.add<WatchVideo>("WatchVideo");
    registry.add<WatchAnimationEvent>("WatchAnimationEvent");
    registry.add<ShowAdsOnPannels>("ShowAdsOnPannels");
    registry.add<InitializeAds>("InitializeAds");
    registry.addRecord<BannerData>("BannerData");
    registry.addRecord<AdData>("AdData");
    registry.addRecord<CPAdInfo>("CPAdInfo");
    registry.add<BannerCp>("BannerCp");
    registry.add<BannerRandom>("BannerRandom");
    registry.add<CPAds>("CPAds");
}
