// The simulated ad network: events come on a worker thread at the frame they fall due, loads
// fail offline and without fill, a destroyed ad raises nothing, and a full-screen ad pauses the
// game's sound until it closes.
#include "platform/ads/AdSdk.h"
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace sk::ads;

struct Net : ::testing::Test {
    sk::Runtime rt;
    // The network is obtained from the runtime, so the runtime has to be declared first.
    AdNetwork& net = AdNetwork::of(rt);
    // Loads fail when offline, so each test starts with a connection.
    void SetUp() override { rt.app().internetReachability = sk::NetworkReachability::ReachableViaLocalAreaNetwork; }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so 0.4 s is 24 frames even if the product
        // falls slightly short.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) rt.frame(1.f / 60.f);
    }
};

// Named for the thread-sanitizer run: callbacks raised on worker threads post to the executor.
TEST_F(Net, ThreadCallbacksArriveOnAWorkerAndReachTheMainThreadThroughTheExecutor) {
    const std::thread::id main = std::this_thread::get_id();
    // The counter is raised on worker threads and read here, hence atomic. The list needs no lock
    // because only posted tasks, run on the main thread, add to it.
    std::atomic<int> onWorker{0};
    std::vector<std::string> onMain; // main thread only
    net.initialize([&](InitializationStatus) {
        if (std::this_thread::get_id() != main) ++onWorker;
        rt.executor().post([&] { onMain.push_back("init"); });
    });
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    for (int i = 0; i < 8; ++i) {
        auto ad = net.createInterstitial("unit-" + std::to_string(i));
        // The index is captured by value because the callback runs after the loop variable is
        // gone.
        ad->OnAdLoaded.subscribe([&, i] {
            if (std::this_thread::get_id() != main) ++onWorker;
            rt.executor().post([&onMain, i] { onMain.push_back("loaded " + std::to_string(i)); });
        });
        ad->loadAd(AdRequest{});
        ads.push_back(ad);
    }
    run(0.4);
    EXPECT_TRUE(onMain.empty()); // nothing before the latency
    run(0.2);
    // One initialization and eight loads make nine. They fall due between 0.4 s and 0.6 s after
    // the requests.
    ASSERT_EQ(onMain.size(), 9u);
    EXPECT_EQ(onWorker.load(), 9);
    EXPECT_EQ(onMain.front(), "init");
    EXPECT_EQ(onMain.back(), "loaded 7"); // in the order the requests left
    for (const auto& ad : ads) EXPECT_TRUE(ad->isLoaded());
}

TEST_F(Net, LoadsFailOfflineAndWithoutFillAndADestroyedAdRaisesNothing) {
    struct Case {
        bool online;
        double fill;
        std::string error;
    };
    // Each case breaks one condition only: the first is offline with full fill, the second online
    // with no fill. The error text therefore shows which one failed the load.
    for (const Case& c : {Case{false, 1.0, "Network error"}, Case{true, 0.0, "No fill."}}) {
        rt.app().internetReachability =
            c.online ? sk::NetworkReachability::ReachableViaCarrierDataNetwork : sk::NetworkReachability::NotReachable;
        net.settings.fillRate = c.fill;
        auto ad = net.createRewarded("unit");
        std::string got;
        // The callback writes the string on a worker thread while the test reads it on its own, so
        // both sides take this lock.
        std::mutex m;
        ad->OnAdFailedToLoad.subscribe([&](AdError e) {
            std::lock_guard lock(m);
            got = e.text();
        });
        ad->loadAd(AdRequest{});
        run(1.0);
        std::lock_guard lock(m);
        EXPECT_NE(got.find(c.error), std::string::npos) << got;
        EXPECT_FALSE(ad->isLoaded());
    }
    rt.app().internetReachability = sk::NetworkReachability::ReachableViaLocalAreaNetwork;
    net.settings.fillRate = 1.0;
    auto gone = net.createInterstitial("unit");
    std::atomic<int> events{0};
    gone->OnAdLoaded.subscribe([&] { ++events; });
    gone->loadAd(AdRequest{});
    // The load is still pending when the ad is destroyed. Its event would fall due during the next
    // second and has to be dropped.
    gone->destroy();
    run(1.0);
    EXPECT_EQ(events.load(), 0);
    EXPECT_THROW(gone->show(), AdSdkError);
    EXPECT_THROW(net.createBanner("", AdSize::Banner(), AdPosition::Top), AdSdkError);
}

TEST_F(Net, AFullScreenAdPausesTheSoundAndAVideoEarnsOnlyWhenWatched) {
    for (bool earn : {true, false}) {
        net.settings.rewardEarned = earn;
        // An ad can be shown only once per load, so each pass creates a fresh one.
        auto ad = net.createRewarded("unit");
        std::atomic<int> rewards{0}, closed{0};
        ad->OnUserEarnedReward.subscribe([&](Reward) { ++rewards; });
        ad->OnAdClosed.subscribe([&] { ++closed; });
        ad->loadAd(AdRequest{});
        run(0.6);
        ASSERT_TRUE(ad->isLoaded());
        ad->show();
        // The sound stops within the call to show, before any frame has run.
        EXPECT_TRUE(rt.audio().listenerPaused);
        EXPECT_FALSE(ad->isLoaded()); // shown once
        // The extra 0.1 s carries the run past the video's end, so that the closing event has
        // arrived.
        run(net.settings.rewardedSeconds + 0.1);
        EXPECT_FALSE(rt.audio().listenerPaused);
        // The closing event comes in both passes, so it does not tell whether a reward was earned.
        EXPECT_EQ(rewards.load(), earn ? 1 : 0);
        EXPECT_EQ(closed.load(), 1);
    }
}

TEST_F(Net, TheSameSeedGivesTheSameFills) {
    // Loads 16 ads on a runtime of its own and returns one digit for each, 1 if it filled. A fresh
    // runtime keeps earlier random draws from affecting the result, and the seed is set before any
    // load.
    auto fills = [](std::uint64_t seed) {
        sk::Runtime r;
        r.app().internetReachability = sk::NetworkReachability::ReachableViaLocalAreaNetwork;
        r.random().setSeed(seed);
        AdNetwork& n = AdNetwork::of(r);
        n.settings.fillRate = 0.5;
        std::vector<std::shared_ptr<InterstitialAd>> ads;
        for (int i = 0; i < 16; ++i) {
            ads.push_back(n.createInterstitial("u"));
            ads.back()->loadAd(AdRequest{});
        }
        // Sixty frames are one second, well past the load latency, so a 0 means no fill and not a
        // load still pending.
        for (int i = 0; i < 60; ++i) r.frame(1.f / 60.f);
        std::string out;
        for (const auto& a : ads) out += a->isLoaded() ? '1' : '0';
        return out;
    };
    EXPECT_EQ(fills(7), fills(7));
    // Both digits must occur; otherwise a network that filled all requests or none would also pass
    // the comparison.
    EXPECT_NE(fills(7).find('1'), std::string::npos);
    EXPECT_NE(fills(7).find('0'), std::string::npos);
}

} // namespace
