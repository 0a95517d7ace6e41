// The menu's extras on small scenes: the reward calendar's window with tiles placed in the scene
// (states, captions, colours, the pulse), the offer pick over many visits and with missing
// popups, the timed-reward hook, and the log switch of the start-up scene with and without --log.
#include "runner/AllTypes.h"
#include "frontend/DailyRewardTile.h"
#include "frontend/OfferPanel.h"
#include "frontend/RewardCalendar.h"
#include "frontend/RewardCalendarWindow.h"
#include "frontend/SoundManager.h"
#include "frontend/TimedRewards.h"
#include "base/SavedKeys.h"
#include "platform/calendar/RoundTripTime.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// The virtual clock starts from this fixed moment, and saved claim times are written relative to
// it, so no result depends on when the tests run.
const sys_time<system_clock::duration> kNow = sys_days(year(2024) / 5 / 10) + hours(9);

class MenuExtras : public ::testing::Test {
protected:
    void SetUp() override {
        rt_.app().useVirtualClock(kNow);
        loader_ = std::make_unique<sk::ContentLoader>(rt_, fs::temp_directory_path());
    }
    // Besides the instance references, the offer gate is a static flag that a drawn offer turns
    // off. It is put back to true here, or a later test would start with offers already used up.
    void TearDown() override {
        RewardCalendar::instance.reset();
        TimedRewards::instance.reset();
        SoundManager::showoffernow = true;
    }
    // The assertion only leaves this helper, not the test that called it, so callers still check
    // the instance or window they need before using it.
    void load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(rt_.loadSceneNow(
            [&](sk::Scene& s, std::string& e) { return loader_->loadSceneText(text, "extras.json", s, e); }, 1, &error))
            << error;
    }
    void run(float seconds) {
        // Steps whole frames of 1/60 s. The small margin absorbs rounding in the running sum: 0.75
        // s should take 45 frames, and a sum a hair under 0.75 would otherwise add a 46th.
        for (float t = 0.f; t < seconds - 1e-4f; t += 1.f / 60.f) rt_.frame(1.f / 60.f);
    }
    sk::SceneObject* find(const std::string& path) { return rt_.scene().find(path); }
    bool shown(const std::string& path) { return find(path) && find(path)->activeInHierarchy(); }

    sk::Runtime rt_{buildGameRegistry()};
    std::unique_ptr<sk::ContentLoader> loader_;
};

// A calendar of `days` days (day 7 the car) and a window with `tiles` tiles of its own in the scene.
std::string calendarScene(int tiles, int days = 7) {
    std::string rewards, tileObjects, tileRefs;
    // Day i + 1 pays 100 x (i + 1) cash, so day 1 pays 100 and day 3 pays 300. Index 6 is the
    // exception: the car, with amount 0 and a picture of its own.
    for (int i = 0; i < days; ++i)
        rewards += std::string(i ? "," : "") + (i != 6 ? R"({"unit": "cash", "amount": )" + std::to_string(100 * (i + 1)) + "}"
                                                      : std::string(R"({"unit": "the car", "amount": 0, "sprite": "car"})"));
    for (int i = 0; i < tiles; ++i) {
        const std::string id = "/Window/T" + std::to_string(i);
        // The tile names its parts by paths starting with "./", relative to itself, so the same
        // text serves every tile. Only the window's list needs the full path of each one.
        tileObjects += std::string(i ? "," : "") + R"({"name": "T)" + std::to_string(i) +
                       R"(", "components": [{"type": "DailyRewardTile", "background": "./Back", "textDay": "./Day",
            "textReward": "./Reward", "imageReward": "./Picture", "imageClaimed": "./Check"}], "children": [
            {"name": "Back", "components": [{"type": "Image"}]}, {"name": "Day", "components": [{"type": "Text"}]},
            {"name": "Reward", "components": [{"type": "Text"}]}, {"name": "Picture", "components": [{"type": "Image", "sprite": "cash"}]},
            {"name": "Check", "active": false}]})";
        tileRefs += std::string(i ? "," : "") + "\"" + id + "\"";
    }
    // The window starts inactive so that a test can prepare the saved state and load the scene
    // first, then open it. Automatic generation is off, which makes the window use the tiles
    // listed here.
    return R"({"objects": [
      {"name": "Calendar", "components": [{"type": "RewardCalendar", "rewards": [)" + rewards + R"(]}]},
      {"name": "Window", "active": false, "components": [{"type": "RewardCalendarWindow", "AutoGeneratebutton": false,
        "dailyrewardbutton": [)" + tileRefs + R"(], "btnClaim": "./Claim", "btnClose": "./Close",
        "claimColor": [1, 0.5, 0, 1], "unclaimedColor": [0.2, 0.2, 0.3, 1]}],
       "children": [)" + tileObjects + R"(, {"name": "Claim", "components": [{"type": "Button"}]},
         {"name": "Close", "components": [{"type": "Button"}]}]}
    ]})";
}

TEST_F(MenuExtras, SceneTilesShowTheirDaysStatesAndThePulse) {
    // Days 1 and 2 claimed a day and an hour ago: day 3 is open.
    rt_.prefs().setInt(keys::LastReward, 2);
    // Twenty-five hours is just over one day, so the streak goes on: with reward 2 saved as the
    // last, day 3 opens. The preferences are written before the load so that the calendar finds
    // them.
    rt_.prefs().setString(keys::LastRewardTime, sk::calendar::formatRoundTrip(kNow - hours(25)));
    load(calendarScene(8));
    find("/Window")->setActive(true);
    RewardCalendarWindow* window = find("/Window")->getComponent<RewardCalendarWindow>();
    ASSERT_NE(window, nullptr);
    // The list keeps all eight tiles though the calendar has seven days; the spare one is hidden,
    // not removed.
    ASSERT_EQ(window->tiles.size(), 8u);

    auto tile = [&](int i) { return window->tiles[static_cast<std::size_t>(i)].get(); };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(tile(i)->textDay->text, "Day " + std::to_string(i + 1));
        EXPECT_EQ(tile(i)->day, i + 1);
    }
    EXPECT_EQ(tile(0)->textReward->text, "100 cash");
    EXPECT_EQ(tile(6)->textReward->text, "the car");
    EXPECT_EQ(tile(6)->imageReward->sprite, "car");
    EXPECT_FALSE(shown("/Window/T7")) << "a tile without a reward has no day";
    const TileState expected[] = {TileState::Claimed, TileState::Claimed, TileState::Claimable, TileState::NotYet,
                                  TileState::NotYet,  TileState::NotYet,  TileState::NotYet};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(tile(i)->state, expected[i]) << "day " << i + 1;
    // A claimed tile is plain white with its check mark, the open one takes claimColor and the
    // days to come take unclaimedColor, both as given in the scene text.
    EXPECT_EQ(tile(0)->background->color, sk::Color(1.f));
    EXPECT_TRUE(shown("/Window/T0/Check"));
    EXPECT_EQ(tile(2)->background->color, sk::Color(1.f, 0.5f, 0.f, 1.f));
    EXPECT_FALSE(shown("/Window/T2/Check"));
    EXPECT_EQ(tile(3)->background->color, sk::Color(0.2f, 0.2f, 0.3f, 1.f));
    // Claim and Close take turns: while a reward is open only Claim shows, and after the claim
    // only Close.
    EXPECT_TRUE(shown("/Window/Claim"));
    EXPECT_FALSE(shown("/Window/Close"));

    // The open day breathes to 1.1 over 0.75 s and back, again and again; the others stay put.
    sk::SceneObject& open = tile(2)->object();
    // The first run reaches the peak and the second returns to normal size. The third stops 0.4 s
    // into the next swing, a little past half way, so a scale above 1.03 proves that the pulse
    // repeats.
    run(0.75f);
    EXPECT_NEAR(open.localScale().x, 1.1f, 0.01f);
    run(0.75f);
    EXPECT_NEAR(open.localScale().x, 1.f, 0.01f);
    run(0.4f);
    EXPECT_GT(open.localScale().x, 1.03f);
    EXPECT_EQ(tile(3)->object().localScale().x, 1.f);

    // Claimed: white, rewound to its size at once, the claim button gone.
    find("/Window/Claim")->getComponent<sk::Button>()->click();
    EXPECT_EQ(rt_.prefs().getInt(keys::LastReward), 3);
    EXPECT_EQ(rt_.prefs().getInt(keys::Cash), 300);
    EXPECT_EQ(tile(2)->state, TileState::Claimed);
    // No frame has run since the click, so the size must have been restored by the claim itself.
    // The later run then shows that the stopped pulse does not write the scale again.
    EXPECT_EQ(open.localScale(), glm::vec3(1.f));
    EXPECT_EQ(tile(2)->background->color, sk::Color(1.f));
    run(0.5f);
    EXPECT_EQ(open.localScale(), glm::vec3(1.f)) << "the pulse stays stopped";
    EXPECT_FALSE(shown("/Window/Claim"));
    EXPECT_TRUE(shown("/Window/Close"));
}

// A saved claim time the clock cannot hold reads as no claim at all: day 1 opens, and only once.
TEST_F(MenuExtras, ASavedTimeTheClockCannotHoldCountsAsNoClaim) {
    // Where the system clock counts nanoseconds in 64 bits it reaches about 292 years either side
    // of 1970, so years 9999, 1600 and 1 all fall outside it. Converting them unchecked could
    // overflow into a believable time.
    for (const char* text : {"9999-12-31T23:59:59.9999999+00:00", "1600-01-01T00:00:00.0000000+00:00",
                             "0001-01-01T00:00:00.0000000+00:00"}) {
        SCOPED_TRACE(text);
        // Each pass needs an empty store, because the claim at the end of the last pass saved cash
        // and a valid time. It is put in place before the load, when the calendar reads it.
        rt_.setPrefs(sk::PreferenceStore::openInMemory());
        // If the saved time counted, day 4 would steer which day comes next; opening day 1 instead
        // shows that the whole claim is ignored.
        rt_.prefs().setInt(keys::LastReward, 4);
        rt_.prefs().setString(keys::LastRewardTime, text);
        load(calendarScene(7));
        RewardCalendar* calendar = RewardCalendar::instance.get();
        ASSERT_NE(calendar, nullptr);
        EXPECT_FALSE(calendar->lastClaimTime().has_value());
        EXPECT_EQ(calendar->availableDay, 1);
        calendar->Claim();
        EXPECT_EQ(rt_.prefs().getInt(keys::Cash), 100);
        // Day 0 means that nothing is open. The claim replaced the unusable time with a good one,
        // so the reward cannot be taken again straight away.
        EXPECT_EQ(calendar->availableDay, 0);
    }
}

// A calendar longer than a week: its last day, once claimed, starts the cycle again.
TEST_F(MenuExtras, TheSavedLastDayIsHeldToTheCalendarsOwnLength) {
    // Day 8 is valid only because this calendar has eight days. As its last day it has no
    // successor, so the next claim is day 1, which pays 100 and saves 1 as the last reward.
    rt_.prefs().setInt(keys::LastReward, 8);
    rt_.prefs().setString(keys::LastRewardTime, sk::calendar::formatRoundTrip(kNow - hours(25)));
    load(calendarScene(8, 8));
    RewardCalendar* calendar = RewardCalendar::instance.get();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->availableDay, 1);
    calendar->Claim();
    EXPECT_EQ(rt_.prefs().getInt(keys::Cash), 100);
    EXPECT_EQ(rt_.prefs().getInt(keys::LastReward), 1);
}

TEST_F(MenuExtras, FewerSceneTilesThanDaysShowTheDaysTheyHave) {
    load(calendarScene(3));
    find("/Window")->setActive(true);
    RewardCalendarWindow* window = find("/Window")->getComponent<RewardCalendarWindow>();
    ASSERT_EQ(window->tiles.size(), 3u);
    EXPECT_EQ(window->tiles[2]->textDay->text, "Day 3");
    // Nothing is saved in this test, so day 1 is open, and the four days without a tile must not
    // disturb the three that have one.
    EXPECT_EQ(window->tiles[0]->state, TileState::Claimable);
}

// A menu screen hosting the offer panel, with `popups` popups listed (an empty name: a gap).
std::string offerScene(const std::vector<std::string>& listed) {
    std::string popups, refs;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // An empty name becomes null in the list but gets no object, so the names after it keep
        // their positions. The fixed child "Spare" lets every popup's text begin with a comma,
        // even when no popup follows.
        refs += std::string(i ? "," : "") + (listed[i].empty() ? "null" : "\"/Host/" + listed[i] + "\"");
        if (!listed[i].empty()) popups += R"(, {"name": ")" + listed[i] + R"(", "active": false})";
    }
    return R"({"objects": [{"name": "Host", "components": [{"type": "OfferPanel", "offerPanel": [)" + refs +
           R"(]}], "children": [{"name": "Spare"})" + popups + "]}]}";
}

TEST_F(MenuExtras, OffersAreDrawnEvenlyFromThePopupsThatExist) {
    struct Case {
        std::vector<std::string> listed;
        std::vector<std::string> drawn; // the popups that may appear
    };
    const Case cases[] = {
        {{"A", "B", "C", "D", "E"}, {"A", "B", "C", "D"}}, // the fifth is never offered
        {{"", "B", "", "D"}, {"B", "D"}},
        {{"A"}, {"A"}},
    };
    for (const Case& c : cases) {
        std::map<std::string, int> seen;
        const int visits = 200;
        for (int v = 0; v < visits; ++v) {
            load(offerScene(c.listed)); // each visit brings a new host, which opens the gate
            // The popup is due one second after the load: 0.9 s is just short of it, and the
            // further 0.2 s takes the total to 1.1 s.
            run(0.9f);
            for (const auto& name : c.listed) {
                if (!name.empty()) {
                    EXPECT_FALSE(shown("/Host/" + name)) << "not before a second";
                }
            }
            run(0.2f);
            int showing = 0;
            for (const auto& name : c.listed)
                if (!name.empty() && shown("/Host/" + name)) ++seen[name], ++showing;
            EXPECT_EQ(showing, 1);
            // Showing an offer closes the gate, so without the fresh host of the next visit no
            // second popup would come.
            EXPECT_FALSE(SoundManager::showoffernow);
        }
        // Only popups that were seen have an entry, so equal sizes together with a count for each
        // expected name rule out any other popup, such as the fifth.
        ASSERT_EQ(seen.size(), c.drawn.size());
        // The allowed spread is 200 / 8 = 25 visits. Four popups are expected 50 times each, two
        // 100 times and a single one 200 times. A name never seen reads as 0 and fails.
        for (const auto& name : c.drawn)
            EXPECT_NEAR(seen[name], visits / static_cast<int>(c.drawn.size()), visits / 8) << name;
    }
}

TEST_F(MenuExtras, NoPopupsNoOffer) {
    load(offerScene({"", ""}));
    run(1.5f);
    // The gate must stay open when there was nothing to show, or a later screen that does have
    // popups would offer none.
    EXPECT_TRUE(SoundManager::showoffernow) << "nothing was offered";
}

TEST_F(MenuExtras, TimedRewardClaimsAddUpAndAreSavedAtOnce) {
    // The process id keeps test runs going on at the same time from sharing one file, and the
    // removal clears any leftover with the same name.
    const fs::path file = fs::temp_directory_path() / ("skidline-timed-" + std::to_string(getpid()) + ".sqlite");
    fs::remove(file);
    rt_.setPrefs(sk::PreferenceStore::open(file));
    rt_.prefs().setInt(keys::MY_REWARD_KEY, 5);
    // Flushing the starting value leaves nothing pending, so the check after the claim speaks for
    // the claim's own write.
    rt_.prefs().flush();
    load(R"({"objects": [
      {"name": "Timed", "components": [{"type": "TimedRewards", "waitSeconds": 10,
        "rewards": [{"unit": "coins", "amount": 20}, {"unit": "gems", "amount": 3}]}]},
      {"name": "Hook", "components": [{"type": "TimedRewardHook"}]}]})");
    TimedRewards* timed = TimedRewards::instance.get();
    ASSERT_NE(timed, nullptr);
    timed->ClaimReward(1);
    EXPECT_EQ(rt_.prefs().getInt(keys::MY_REWARD_KEY), 8);
    EXPECT_FALSE(rt_.prefs().hasPendingWrites()) << "saved at once";
    EXPECT_TRUE(sk::Log::contains("Timed reward claimed: gems 3"));
    // The claim of reward 1 restarted the 10 s wait, and that wait covers reward 0 too, so the
    // total stays at 5 + 3 = 8.
    timed->ClaimReward(0); // not ready yet
    EXPECT_EQ(rt_.prefs().getInt(keys::MY_REWARD_KEY), 8);
    run(10.1f);
    // With the hook inactive nobody adds the coins, yet the claim still uses up the wait. That is
    // why another 10.1 s must pass before the next one.
    find("/Hook")->setActive(false); // not listening
    timed->ClaimReward(0);
    EXPECT_EQ(rt_.prefs().getInt(keys::MY_REWARD_KEY), 8);
    run(10.1f);
    find("/Hook")->setActive(true);
    timed->ClaimReward(0);
    timed->ClaimReward(7); // no such reward
    // Only the 20 coins of reward 0 are added to the 8; index 7 lies outside the list of two and
    // changes nothing.
    EXPECT_EQ(rt_.prefs().getInt(keys::MY_REWARD_KEY), 28);
    // Near the top the sum stays there instead of wrapping round.
    rt_.prefs().setInt(keys::MY_REWARD_KEY, INT_MAX - 1);
    run(10.1f);
    timed->ClaimReward(1);
    // INT_MAX - 1 plus 3 would pass the largest int, and signed overflow is undefined, so the sum
    // is held at INT_MAX.
    EXPECT_EQ(rt_.prefs().getInt(keys::MY_REWARD_KEY), INT_MAX);
    rt_.setPrefs(sk::PreferenceStore::openInMemory());
    fs::remove(file);
}

// The log switch as the player gets it: the game's stderr, with the start-up scene's switch
// off or on, and with or without --log. A second claim of the day writes an error line.
TEST(LogSwitch, StartUpSceneSwitchAndTheLogFlag) {
    const fs::path dir = fs::temp_directory_path() / ("skidline-logs-" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct Case {
        bool enableLogs;
        bool flag;
        bool printed;
    };
    // The line is printed when either the scene's switch or the flag is on; each of them is tried
    // alone, and then neither.
    for (const Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
        const fs::path scene = dir / "scene.json", script = dir / "run.scn", err = dir / "stderr.txt";
        std::ofstream(scene) << R"({"objects": [{"name": "Logs", "components": [{"type": "LogsManager", "enableLogs": )"
                             << (c.enableLogs ? "true" : "false") << R"(}]},
            {"name": "Calendar", "components": [{"type": "RewardCalendar", "rewards": [{"unit": "cash", "amount": 1}]}]}]})";
        // The script's expect looks at the game's own log record, not at stderr. It must hold even
        // in the case that prints nothing, so switching the output off does not stop the
        // recording.
        std::ofstream(script) << "start scene.json\ncall RewardCalendar.Claim\ncall RewardCalendar.Claim\n"
                                 "expect \"log:Error! The player is trying to claim the same reward twice.\" == true\n";
        // Single quotes keep paths with spaces in one piece for the shell. Standard output is
        // dropped and stderr goes to a file, which each case overwrites.
        const std::string cmd = "'" + std::string(SKIDLINE_BINARY) + "' --script '" + script.string() + "'" +
                                (c.flag ? " --log" : "") + " >/dev/null 2>'" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        // On POSIX the value from std::system is a wait status, and its exit code means something
        // only if the process ended normally, so this is checked first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::ifstream in(err);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("Error! The player is trying to claim the same reward twice.") != std::string::npos, c.printed)
            << "enableLogs " << c.enableLogs << ", --log " << c.flag << ":\n" << text;
    }
    fs::remove_all(dir);
}

} // namespace
