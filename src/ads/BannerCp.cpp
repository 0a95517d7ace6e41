/*
 * Cycles through a list of promoted games and opens the store page of the one on display. Enabling
 * starts an endless sequence that fills four image widgets from one entry, waits, then moves
 * cpcount on; disabling stops it. The tap handler reads the same cpcount, so it has to name the
 * displayed entry for the whole wait.
 */
#include "ads/BannerCp.h"

#include "ads/StoreLinks.h"
#include "platform/core/Log.h"
#include "platform/registry/Registry.h"

namespace {
void show(const sk::Ref<sk::Image>& widget, const std::string& picture) {
    if (sk::Image* image = widget.get()) image->sprite = picture;
}
} // namespace

void BannerData::describe(sk::Describe<BannerData>& d) {
    d.field("packageName", &BannerData::packageName)
        .field("gamebg", &BannerData::gamebg)
        .field("Image1", &BannerData::Image1)
        .field("Image2", &BannerData::Image2)
        .field("Image3", &BannerData::Image3);
}

void BannerCp::describe(sk::Describe<BannerCp>& d) {
    d.field("banner", &BannerCp::banner)
        .field("cpmain", &BannerCp::cpmain)
        .field("cptitle", &BannerCp::cptitle)
        .field("Image1", &BannerCp::Image1)
        .field("Image2", &BannerCp::Image2)
        .field("Image3", &BannerCp::Image3)
        .field("cpcount", &BannerCp::cpcount)
        .field("StoreDetailsPrefix", &BannerCp::StoreDetailsPrefix)
        .method("GameOpenLink", &BannerCp::GameOpenLink);
}

void BannerCp::onEnable() {
    cpcount = 0;
    // The sequence indexes banner without a check, so an empty list has to stop here.
    if (banner.empty()) {
        sk::Log::write("BannerCp: no games to promote");
        return;
    }
    startSequence(CpBannerActive());
}

void BannerCp::onDisable() { stopAllSequences(); }

sk::Sequence BannerCp::CpBannerActive() {
    for (;;) {
        const BannerData& entry = banner[static_cast<std::size_t>(cpcount)];
        show(cptitle, entry.gamebg);
        show(Image1, entry.Image1);
        show(Image2, entry.Image2);
        show(Image3, entry.Image3);
        co_await sk::waitRealtime(3.f);
        ++cpcount;
        // With 3 entries cpcount goes 0, 1, 2, and then 3 > 2 takes it back to 0 before the next
        // lookup.
        if (cpcount > static_cast<int>(banner.size()) - 1) cpcount = 0;
    }
}

void BannerCp::GameOpenLink() {
    // An empty list also ends here, since 0 >= 0.
    if (cpcount < 0 || cpcount >= static_cast<int>(banner.size())) return;
    StoreLinks::open(runtime(), StoreLinks::storeLink(StoreDetailsPrefix, banner[static_cast<std::size_t>(cpcount)].packageName),
                     "BannerCp");
}
