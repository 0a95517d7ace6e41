// Cross-promotion with awkward content: empty entry lists do nothing, links open only as https
// with the package id percent-encoded.
#include "runner/AllTypes.h"
#include "ads/AdsController.h"
#include "ads/BannerCp.h"
#include "ads/BannerRandom.h"
#include "ads/CPAds.h"
#include "ads/StoreLinks.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

namespace {

struct CrossPromotion : ::testing::Test {
    sk::Runtime rt{buildGameRegistry()};
    std::vector<std::string> opened;
    void SetUp() override {
        // Takes the place of whatever would open a link: only the last argument is recorded, and
        // true reports success, so nothing really opens during a test.
        rt.app().launcher = [this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        };
    }
    // The controller handle is static and would outlive rt, so it is cleared before the next test
    // builds its own runtime.
    void TearDown() override { AdsController::_instance.reset(); }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so run(5.0) gives 300 frames even if the
        // product falls just short.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) rt.frame(1.f / 60.f);
    }
};

TEST_F(CrossPromotion, StoreLinksAreHttpsWithTheIdPercentEncoded) {
    struct Case {
        const char *prefix, *package, *link;
    };
    // Encoding works byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9, while the dots in a
    // package id stay as they are. An empty link means the pair was refused.
    const Case cases[] = {
        {"https://s.example/store/apps/details?id=", "com.skidline.example.rally",
         "https://s.example/store/apps/details?id=com.skidline.example.rally"},
        {"https://s.example/d?id=", "a b&c=d#e/%", "https://s.example/d?id=a%20b%26c%3Dd%23e%2F%25"},
        {"https://s.example/d?id=", "caf\xC3\xA9", "https://s.example/d?id=caf%C3%A9"},
        {"http://s.example/d?id=", "a", ""}, // not https
        {"", "a", ""},
        {"javascript:alert(1)//", "a", ""},
        {"https://s.example/d?id=", "", ""}, // no package
    };
    for (const Case& c : cases) EXPECT_EQ(StoreLinks::storeLink(c.prefix, c.package), c.link) << c.prefix << c.package;
}

TEST_F(CrossPromotion, EmptyListsShowAndOpenNothing) {
    rt.app().internetReachability = sk::NetworkReachability::NotReachable;
    auto* obj = rt.scene().createObject("Promo");
    obj->setActive(false);
    auto* image = obj->addComponent<sk::Image>();
    image->sprite = "rounded";
    auto* cp = obj->addComponent<BannerCp>();
    cp->cptitle = sk::refTo(image);
    cp->StoreDetailsPrefix = "https://s.example/d?id=";
    auto* random = obj->addComponent<BannerRandom>();
    random->StoreDetailsPrefix = cp->StoreDetailsPrefix;
    auto* slot = obj->addComponent<CPAds>();
    slot->Adsimg = sk::refTo(image);
    obj->setActive(true);
    // Longer than the five seconds the next test needs to see its slot change entry, so a timed
    // step over an empty list would show here.
    run(11.0);
    cp->GameOpenLink();
    random->RateLinks();
    slot->ClickAds();
    EXPECT_EQ(image->sprite, "rounded");
    EXPECT_EQ(slot->currentAds, 0);
    EXPECT_TRUE(opened.empty());
    obj->setActive(false); // disabling with no ad controller is fine too
}

TEST_F(CrossPromotion, OnlyHttpsLinksOpen) {
    auto* obj = rt.scene().createObject("Slot");
    obj->setActive(false); // filled in before it starts, as content is
    auto* image = obj->addComponent<sk::Image>();
    auto* slot = obj->addComponent<CPAds>();
    slot->isEnablebool = true;
    slot->Adsimg = sk::refTo(image);
    slot->cpAdsInfo = {{"promo/rally/title", "https://s.example/d?id=rally"}, {"promo/tow/1", "file:///etc/passwd"}};
    obj->setActive(true);
    // Two entries, and the slot is already on the second once active; the next step wraps from 1
    // back to 0. The clicks below depend on this order, hence the ASSERT.
    ASSERT_EQ(slot->currentAds, 1);
    slot->ClickAds(); // the file link
    run(5.0);
    ASSERT_EQ(slot->currentAds, 0);
    slot->ClickAds();
    // Two clicks but one recorded link: the file address never reached the launcher.
    EXPECT_EQ(opened, std::vector<std::string>{"https://s.example/d?id=rally"});
}

} // namespace
