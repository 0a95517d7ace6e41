/*
 * Picks a random entry, puts its picture on the image widget of the same object and keeps the
 * index in rand. Enabling draws once right away and, with randFlag set, starts a sequence that
 * waits and redraws. The tap handler uses rand to find the package to open.
 */
#include "ads/BannerRandom.h"

#include "ads/StoreLinks.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"

void AdData::describe(sk::Describe<AdData>& d) {
    d.field("NativeAD", &AdData::NativeAD).field("ADPackageName", &AdData::ADPackageName);
}

void BannerRandom::describe(sk::Describe<BannerRandom>& d) {
    d.field("Ads", &BannerRandom::Ads)
        .field("rand", &BannerRandom::rand)
        .field("randFlag", &BannerRandom::randFlag)
        .field("StoreDetailsPrefix", &BannerRandom::StoreDetailsPrefix)
        .method("RateLinks", &BannerRandom::RateLinks);
}

void BannerRandom::draw() {
    // The result is used as an index as it stands, so range has to leave out its upper bound: 4
    // entries need 0 to 3. Ads must not be empty, which onEnable checks before the first draw.
    rand = runtime().random().range(0, static_cast<int>(Ads.size()));
    if (sk::Image* image = object().getComponent<sk::Image>()) image->sprite = Ads[static_cast<std::size_t>(rand)].NativeAD;
}

void BannerRandom::onEnable() {
    if (Ads.empty()) {
        sk::Log::write("BannerRandom: no games to promote");
        return;
    }
    draw();
    // The flag is read only here, so clearing it later does not end a running sequence.
    if (randFlag) startSequence(ChangeBanner());
}

sk::Sequence BannerRandom::ChangeBanner() {
    // One sequence that draws every 3 s: the same as each draw starting the next.
    for (;;) {
        co_await sk::waitRealtime(3.f);
        draw();
    }
}

void BannerRandom::RateLinks() {
    if (rand < 0 || rand >= static_cast<int>(Ads.size())) return;
    StoreLinks::open(runtime(), StoreLinks::storeLink(StoreDetailsPrefix, Ads[static_cast<std::size_t>(rand)].ADPackageName),
                     "BannerRandom");
}
