// Analytics: the sending convention (engine sink always, the app-analytics handler when it is
// there and ready), the handler's start-up against the app-analytics service, and the names.
#include "runner/AllTypes.h"
#include "base/Analytics.h"
#include "frontend/AppAnalyticsHandler.h"
#include "platform/analytics/AppAnalytics.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler handle is static. One left over from another test would make this test's
        // handler count as a second one, which removes itself.
        AppAnalyticsHandler::instance.reset();
        // Set before any handler is added, because a launch without a connection leaves the
        // handler disabled for the whole run.
        rt.app().internetReachability = sk::NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    void TearDown() override { AppAnalyticsHandler::instance.reset(); }

    AppAnalyticsHandler* addHandler(const std::string& name = "Analytics") {
        auto* o = rt.scene().createObject(name);
        return o->addComponent<AppAnalyticsHandler>();
    }
    // Runs the first frame, lets the service's worker finish, then one more frame.
    void startUp() {
        rt.frame(1.f / 60.f);
        // The check completes on a worker thread; without this wait, the state seen after startUp
        // would depend on how quick that thread was.
        sk::AppAnalytics::of(rt).waitForChecks();
        rt.frame(1.f / 60.f);
    }
    int engineCount(const std::string& name) { return sk::EngineAnalytics::of(rt).count(name); }
    int appCount(const std::string& name) { return sk::AppAnalytics::of(rt).count(name); }

    sk::Runtime rt{buildGameRegistry()};
};

TEST(AnalyticsNames, NumbersAreAppendedInDecimal) {
    // Prefix and number are joined with nothing between them and no padding: "CompCheckPointLvl"
    // and 4 give "CompCheckPointLvl4". With two numbers "Lvl" goes between them, and a negative
    // level keeps its sign.
    EXPECT_EQ(AnalyticsName("StartDriftLvl", 0), "StartDriftLvl0");
    EXPECT_EQ(AnalyticsName("CompCheckPointLvl", 4), "CompCheckPointLvl4");
    EXPECT_EQ(AnalyticsName("DailyRewardClaim", 3), "DailyRewardClaim3");
    // The panel buttons: prefix, the integer read of "Mode", "Lvl", the level number.
    EXPECT_EQ(AnalyticsName("Next", 0, -1), "Next0Lvl-1");
    EXPECT_EQ(AnalyticsName("Pause", 0, 2), "Pause0Lvl2");
    EXPECT_EQ(AnalyticsName("Retry", 0, 10), "Retry0Lvl10");
}

TEST_F(AnalyticsTest, EngineSinkGetsEveryEventEvenWithoutHandler) {
    SendAnalyticsEvent(rt, "GameStarted");
    EXPECT_EQ(engineCount("GameStarted"), 1);
    EXPECT_EQ(appCount("GameStarted"), 0);
}

TEST_F(AnalyticsTest, ReadyHandlerForwardsAndEarlierEventsAreNotQueued) {
    addHandler();
    SendAnalyticsEvent(rt, "GameStarted"); // before the service is ready: dropped by that sink
    startUp();
    ASSERT_TRUE(AppAnalyticsHandler::instance->isAppAnalyticsEnabled.load());
    SendAnalyticsEvent(rt, "StartDriftLvl0");
    EXPECT_EQ(engineCount("GameStarted"), 1);
    // Still zero after the service became ready, which shows that the early event was lost and not
    // held back for later sending.
    EXPECT_EQ(appCount("GameStarted"), 0);
    EXPECT_EQ(engineCount("StartDriftLvl0"), 1);
    EXPECT_EQ(appCount("StartDriftLvl0"), 1);
}

TEST_F(AnalyticsTest, OfflineAtLaunchStaysDisabledForTheRun) {
    rt.app().internetReachability = sk::NetworkReachability::NotReachable;
    addHandler();
    startUp();
    // The connection returns only after start-up, and the frames below give the handler the chance
    // to notice it. It must stay disabled all the same.
    rt.app().internetReachability = sk::NetworkReachability::ReachableViaCarrierDataNetwork;
    for (int i = 0; i < 5; ++i) rt.frame(1.f / 60.f);
    SendAnalyticsEvent(rt, "Exit");
    EXPECT_FALSE(AppAnalyticsHandler::instance->isAppAnalyticsEnabled.load());
    // Zero means the check was never begun while offline, as opposed to begun and failed.
    EXPECT_EQ(sk::AppAnalytics::of(rt).checksStarted(), 0);
    EXPECT_EQ(appCount("Exit"), 0);
    EXPECT_EQ(engineCount("Exit"), 1);
}

TEST_F(AnalyticsTest, UnavailableDependenciesLogTheStatusAndStayDisabled) {
    // Has to be in place before startUp, since this is the status the check will report to the
    // handler.
    sk::AppAnalytics::of(rt).reportedStatus = sk::DependencyStatus::UnavailableMissing;
    addHandler();
    startUp();
    EXPECT_FALSE(AppAnalyticsHandler::instance->isAppAnalyticsEnabled.load());
    EXPECT_FALSE(sk::AppAnalytics::of(rt).analyticsCollectionEnabled());
    EXPECT_TRUE(sk::Log::contains("Could not resolve all app-analytics dependencies: UnavailableMissing"));
    SendAnalyticsEvent(rt, "Exit");
    EXPECT_EQ(appCount("Exit"), 0);
}

TEST_F(AnalyticsTest, SecondHandlerRemovesItselfAndTheFirstSurvivesSceneLoads) {
    AppAnalyticsHandler* first = addHandler("First");
    // Already true before a frame has run, so a scene load cannot come too early for it.
    EXPECT_TRUE(first->object().keepOnLoad);
    addHandler("Second");
    rt.frame(1.f / 60.f);
    EXPECT_EQ(AppAnalyticsHandler::instance.get(), first);
    EXPECT_EQ(rt.scene().find("/Second"), nullptr);
    // The lambda takes the place of a scene file. It brings a handler of its own, as reloading a
    // scene that contains one would.
    ASSERT_TRUE(rt.loadSceneNow([](sk::Scene& s, std::string&) {
        s.createObject("Third")->addComponent<AppAnalyticsHandler>();
        return true;
    }));
    rt.frame(1.f / 60.f);
    EXPECT_EQ(AppAnalyticsHandler::instance.get(), first);
    // The first object is found in the newly loaded scene because keepOnLoad carried it over,
    // while the newcomer has removed itself.
    EXPECT_NE(rt.scene().find("/First"), nullptr);
    EXPECT_EQ(rt.scene().find("/Third"), nullptr);
}

TEST(AppAnalyticsService, EventsAreWrittenAsJsonLinesBesideTheSavedData) {
    // The process id keeps test runs going on at the same time apart. The directory is emptied
    // first because the test counts the lines in the event file.
    const auto dir = std::filesystem::temp_directory_path() / ("skidline_appanalytics_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    sk::Runtime rt{buildGameRegistry()};
    sk::AppAnalytics service(rt, dir);
    service.logEvent("Dropped"); // collection is off
    service.setAnalyticsCollectionEnabled(true);
    service.logEvent("CompParkingLvl1");
    service.logEvent("Say \"hi\"");
    // The service is still alive here, so each event must have reached the file by the time
    // logEvent returned, not when the service is destroyed.
    std::ifstream in(dir / sk::AppAnalytics::kEventFileName);
    std::string a, b, c;
    std::getline(in, a);
    std::getline(in, b);
    // No third line: the event sent while collection was off is not written afterwards either.
    EXPECT_FALSE(std::getline(in, c));
    EXPECT_EQ(a, R"({"event":"CompParkingLvl1","time":0.0})");
    // Quotes inside a name are escaped, which keeps the line valid JSON. The time is 0.0 because
    // this runtime has not run a frame.
    EXPECT_EQ(b, R"({"event":"Say \"hi\"","time":0.0})");
    std::filesystem::remove_all(dir);
}

TEST(AppAnalyticsService, CheckCompletesOnAWorkerThread) {
    sk::Runtime rt{buildGameRegistry()};
    sk::AppAnalytics service(rt);
    std::thread::id completedOn;
    // Starts as a status other than the expected one. The thread comparison alone would also pass
    // if the callback never ran, since an unset id differs from this thread's; the changed status
    // rules that out.
    sk::DependencyStatus got = sk::DependencyStatus::UnavailableOther;
    service.checkAndFixDependenciesAsync([&](sk::DependencyStatus s) {
        completedOn = std::this_thread::get_id();
        got = s;
    });
    // The callback writes to this function's locals by reference, so the worker must be done
    // before they are read or go out of scope.
    service.waitForChecks();
    EXPECT_NE(completedOn, std::this_thread::get_id());
    EXPECT_EQ(got, sk::DependencyStatus::Available);
}

// Scenarios settle each check as it starts: what the game sends right after starting it is
// recorded in every run, not only when the worker happened to be quick.
TEST(AppAnalyticsService, ASettledCheckHasCompletedWhenTheCallReturns) {
    sk::Runtime rt{buildGameRegistry()};
    sk::AppAnalytics service(rt);
    service.settleChecksAtOnce = true;
    std::atomic<bool> done{false};
    std::thread::id completedOn;
    service.checkAndFixDependenciesAsync([&](sk::DependencyStatus) {
        completedOn = std::this_thread::get_id();
        done = true;
    });
    // Nothing waits between the call and this line, so the call itself must have waited. The next
    // check shows that the callback nevertheless ran on another thread.
    EXPECT_TRUE(done.load());
    EXPECT_NE(completedOn, std::this_thread::get_id());
}

TEST(AppAnalyticsService, StatusNamesRoundTrip) {
    for (auto s : {sk::DependencyStatus::Available, sk::DependencyStatus::UnavailableMissing,
                   sk::DependencyStatus::UnavailableUpdaterequired})
        EXPECT_EQ(sk::parseDependencyStatus(sk::dependencyStatusName(s)), s);
    // An unknown name yields no value, so it cannot be mistaken for a real status.
    EXPECT_FALSE(sk::parseDependencyStatus("Bogus").has_value());
}

} // namespace
