// The ad controller's own rules: which devices may show ads, where the banner boxes go, and
// that an SDK failure inside an operation is logged and goes no further.
#include "runner/AllTypes.h"
#include "ads/AdsController.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Ads : ::testing::Test {
    sk::Runtime rt{buildGameRegistry()};
    AdsController* ads = nullptr;
    void SetUp() override {
        rt.app().internetReachability = sk::NetworkReachability::ReachableViaLocalAreaNetwork;
        rt.app().deviceModel = "Phone A";
        rt.app().systemMemorySize = 4096;
        rt.app().platformSdkLevel = 34;
        ads = rt.scene().createObject("Ads")->addComponent<AdsController>();
        ads->ExculdeDevicesList = {"Phone A", "Phone B"};
        ads->BannerID = ads->NativeBannerID = "banner-unit";
        ads->InterstitialID = ads->InterstitialIDGP = "interstitial-unit";
        ads->RewardedVideoID = "rewarded-unit";
    }
    void TearDown() override { AdsController::_instance.reset(); }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) rt.frame(1.f / 60.f);
    }
};

TEST_F(Ads, EligibilityExcludesOnlyLevel27ListedModelsOrSmallMemory) {
    struct Case {
        std::optional<int> level;
        const char* model;
        int memory;
        bool eligible;
    };
    const Case cases[] = {
        {27, "Other", 599, false}, {27, "Other", 600, true},  {27, "Phone A", 4096, false},
        {28, "Phone A", 512, true}, {27, "phone a", 4096, true}, {34, "Phone B", 100, true},
    };
    for (const Case& c : cases) {
        AdsController::_instance.reset(); // the fixture's controller is not this run's
        sk::Runtime r{buildGameRegistry()};
        r.app().platformSdkLevel = c.level;
        r.app().deviceModel = c.model;
        r.app().systemMemorySize = c.memory;
        auto* a = r.scene().createObject("Ads")->addComponent<AdsController>();
        a->ExculdeDevicesList = {"Phone A", "Phone B"};
        r.frame(1.f / 60.f);
        EXPECT_EQ(a->DeviceInculdeExculde_Flag, c.eligible) << *c.level << " " << c.model << " " << c.memory;
        EXPECT_EQ(a->_API_Level, std::to_string(*c.level));
        AdsController::_instance.reset();
    }
}

TEST_F(Ads, TestModeSetsTheSampleIdsAndKeepsTheConfiguredLevel) {
    ads->TestAD = true;
    ads->_API_Level = "27";
    ads->InterstitialIDGP = "gp-unit";
    rt.app().platformSdkLevel.reset(); // not read in test mode
    rt.frame(1.f / 60.f);
    EXPECT_EQ(ads->BannerID, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(ads->NativeBannerID, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(ads->InterstitialID, "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(ads->RewardedVideoID, "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(ads->InterstitialIDGP, "gp-unit");
    EXPECT_FALSE(ads->DeviceInculdeExculde_Flag); // "Phone A" on the configured "27"
}

TEST_F(Ads, AFailedLevelReadLeavesAdsOffForTheRun) {
    rt.app().platformSdkLevel.reset();
    run(5.0);
    EXPECT_FALSE(ads->isAdmobInitialized);
    EXPECT_EQ(ads->DeviceModel, "");
    auto* cp = rt.scene().createObject("CPNative");
    cp->setActive(false);
    ads->_CPNativeAd = sk::refTo(cp);
    ads->ShowBannerNative();
    EXPECT_TRUE(cp->activeSelf());
}

TEST_F(Ads, BackgroundBoxesFollowTheAnchorTable) {
    struct Case {
        AdAnchor anchor;
        int sw;
        float x, y;
        bool drawn;
    };
    const Case cases[] = {
        {AdAnchor::Top, 1080, 105.f, 0.f, true},      {AdAnchor::Bottom, 1080, 105.f, 1774.f, true},
        {AdAnchor::TopRight, 1080, 210.f, 0.f, true}, {AdAnchor::BottomLeft, 1080, 0.f, 1774.f, true},
        {AdAnchor::Top, 1081, 105.f, 0.f, true},      {AdAnchor::Center, 1080, 0.f, 0.f, false},
    };
    for (const Case& c : cases) {
        AdsController::Box box;
        EXPECT_EQ(AdsController::boxFor(c.anchor, c.sw, 1920, 840.f, 131.f, 30.f, 15.f, box), c.drawn);
        if (!c.drawn) continue;
        EXPECT_FLOAT_EQ(box.x, c.x);
        EXPECT_FLOAT_EQ(box.y, c.y);
        EXPECT_FLOAT_EQ(box.width, 870.f);
        EXPECT_FLOAT_EQ(box.height, 146.f);
    }
}

TEST_F(Ads, PreloadTakesOneAndAHalfSecondsAndABoxOnlyBacksAShownBanner) {
    rt.prefs().setString("Policy", "yes");
    run(0.55); // initialised at 0.5 s of real time
    ASSERT_TRUE(ads->isAdmobInitialized);
    EXPECT_FALSE(ads->bannerView);
    run(0.35);
    ASSERT_TRUE(ads->bannerView);
    EXPECT_FALSE(ads->interstitial);
    run(1.3);
    EXPECT_TRUE(ads->interstitial && ads->rewardedAd && ads->interstitialGP && ads->bannerViewNative);
    // The box flag is set at the end of the preload, but the banner has loaded only now.
    EXPECT_TRUE(ads->showBannerAdBG);
    EXPECT_FALSE(ads->showNativeAdBG);
    run(0.5);
    rt.frame(1.f / 60.f);
    ASSERT_EQ(rt.gui().draws().size(), 1u);
    EXPECT_FLOAT_EQ(rt.gui().draws()[0].width, 350.f);
    // Offline the banner can still be hidden; its box goes with it.
    rt.app().internetReachability = sk::NetworkReachability::NotReachable;
    ads->HideBanner();
    rt.frame(1.f / 60.f);
    EXPECT_FALSE(ads->bannerView->visible());
    EXPECT_TRUE(rt.gui().draws().empty());
}

// A banner that loads shows with its box at once, not only from the next ShowBanner; a view
// hidden before its ad loaded gets none. Before the policy is accepted nothing is set up or
// requested at all.
TEST_F(Ads, AFreshlyLoadedBannerGetsItsBoxOnlyWhenItShows) {
    struct Case {
        bool policy, hiddenBeforeLoad, boxed;
    };
    for (const Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        AdsController::_instance.reset(); // the fixture's controller is not this run's
        sk::Runtime r{buildGameRegistry()};
        r.app().internetReachability = sk::NetworkReachability::ReachableViaLocalAreaNetwork;
        r.app().systemMemorySize = 4096;
        if (c.policy) r.prefs().setString("Policy", "yes");
        auto* a = r.scene().createObject("Ads")->addComponent<AdsController>();
        a->BannerID = a->NativeBannerID = "banner-unit";
        auto frames = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) r.frame(1.f / 60.f);
        };
        frames(0.9); // the preload has asked for the banner; it loads 0.5 s later
        if (!c.policy) {
            frames(2.0);
            EXPECT_FALSE(a->isAdmobInitialized);
            EXPECT_FALSE(a->bannerView || a->interstitial || a->rewardedAd || a->bannerViewNative);
            EXPECT_TRUE(r.gui().draws().empty());
            AdsController::_instance.reset();
            continue;
        }
        ASSERT_TRUE(a->bannerView && !a->bannerView->isLoaded());
        if (c.hiddenBeforeLoad) a->HideBanner();
        frames(0.55); // loaded, and the preload (which ends in ShowBanner) still runs
        ASSERT_TRUE(a->bannerView->isLoaded());
        EXPECT_EQ(a->showBannerAdBG, c.boxed) << c.policy << c.hiddenBeforeLoad;
        EXPECT_EQ(r.gui().draws().size(), c.boxed ? 1u : 0u) << c.policy << c.hiddenBeforeLoad;
        AdsController::_instance.reset();
    }
}

TEST_F(Ads, AnSdkFailureIsLoggedAndTheOperationDoesNothing) {
    rt.prefs().setString("Policy", "yes");
    ads->BannerID.clear(); // the SDK refuses a banner without a unit id
    run(2.5);
    EXPECT_TRUE(sk::Log::contains("Ad SDK: RequestBanner failed"));
    EXPECT_FALSE(ads->bannerView);
    EXPECT_TRUE(ads->interstitial); // the preload went on
    ads->ShowBanner();              // requests again, fails again, no throw
    EXPECT_FALSE(ads->bannerView);
}

// Presses while a video is on its way or on screen start nothing and replace nothing: every
// video watched to its end pays once, whichever moment the second press comes.
TEST_F(Ads, ASecondStartWhileAVideoRunsIsIgnoredAndTheVideoWatchedPaysOnce) {
    rt.prefs().setString("Policy", "yes");
    const struct {
        const char* name;
        double secondPressAfter; // seconds after the first press
    } cases[] = {{"the same frame", 0.0}, {"during the wait", 1.5}, {"while it shows", 5.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(2.5); // initialised and every format preloaded
        ASSERT_TRUE(ads->rewardedAd && ads->rewardedAd->isLoaded());
        int paid = 0;
        ads->OnUserEarnedRewardEvent.removeAllListeners();
        ads->OnUserEarnedRewardEvent.addListener([&] { ++paid; });
        ads->ShowWatchVideoAD("Admob");
        run(c.secondPressAfter);
        ads->ShowWatchVideoAD("Admob");
        ads->ShowRewaredVideo();
        run(3.2 - std::min(c.secondPressAfter, 3.0));
        EXPECT_TRUE(sk::ads::AdNetwork::of(rt).fullScreenShowing());
        run(16.0); // watched to the end
        EXPECT_EQ(paid, 1);
        EXPECT_FALSE(ads->rewardedBusy());
        run(1.0); // the next video has loaded
        ASSERT_TRUE(ads->rewardedAd && ads->rewardedAd->isLoaded());
        ads->ShowWatchVideoAD("Admob");
        run(3.2 + 16.0);
        EXPECT_EQ(paid, 2);
    }
}

// Broken ad content is said on the standard error once, with or without the log switch.
TEST_F(Ads, ABrokenTemplateIsToldOnTheStandardErrorOnce) {
    AdsController::_instance.reset();
    ads->object().scene()->destroy(&ads->object());
    rt.frame(1.f / 60.f);
    rt.templateLoader = [](const std::string&, std::string& error) -> sk::TemplateRef {
        error = "templates/AdsController.json: /: expected valid JSON (line 3, column 1)";
        return nullptr;
    };
    const bool logOn = sk::Log::enabled();
    sk::Log::setEnabled(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AdsController::Instance(rt), nullptr);
    EXPECT_EQ(AdsController::Instance(rt), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    sk::Log::setEnabled(logOn);
    const std::string line = "skidline: ads are off: AdsController: the template \"AdsController\" could not be loaded: "
                             "templates/AdsController.json: /: expected valid JSON (line 3, column 1)\n";
    EXPECT_EQ(err, line);
}

} // namespace
