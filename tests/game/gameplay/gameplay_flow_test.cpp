// The gameplay controller on a small scene built in code: start-up, an event of each shape
// played to its end, the payout count-up, failure and retry, the buttons, and the decided
// faults (bad saved vehicle, countdown thousandths, capped total, no pay after time-out,
// music buttons without a sound manager).
#include "runner/AllTypes.h"
#include "gameplay/AdPopEnabler.h"
#include "base/Cash.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelRecords.h"
#include "gameplay/checkpointhandler.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/vehicle/CarController.h"
#include "play/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using sk::SceneObject;

// One countdown row: the seconds left and the exact text expected for them, written as minutes,
// seconds and thousandths.
struct Case {
    float seconds;
    const char* text;
};

// The shown value is the time left plus one second, so 59.25 s becomes 60.25 s and reads
// 01:00:250, and a slightly overrun -0.01 s still reads 00:00:990. Thousandths are cut, not
// rounded: 59.9999 s gives 01:00:999, because rounding up would need a fourth digit.
TEST(GameplayCountdown, TextRunsOneSecondAheadAndNeverShowsAThousand) {
    const Case cases[] = {
        {59.25f, "01:00:250"}, {0.5f, "00:01:500"}, {0.f, "00:01:000"},   {-0.01f, "00:00:990"},
        {89.f, "01:30:000"},   {0.9999f, "00:01:999"}, {59.9999f, "01:00:999"}, {119.5f, "02:00:500"},
    };
    // The value is streamed into the failure message because every row runs through this one line,
    // which could not otherwise tell which row broke.
    for (const auto& c : cases) EXPECT_EQ(RunningEvent::countdownText(c.seconds), c.text) << c.seconds;
}

TEST(GameplayDrag, StrongWhileStraightLightWhileSteeringOrReleased) {
    struct DragCase {
        bool press, handbrake;
        float steer, drag;
    } cases[] = {
        {true, false, 0.f, 0.5f},   {true, false, 0.1f, 0.01f},  {true, false, -0.1f, 0.01f},
        {true, false, 0.09f, 0.5f}, {false, true, 0.f, 0.5f},    {false, true, -1.f, 0.01f},
        {false, false, 0.f, 0.01f}, {false, false, 1.f, 0.01f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GameManager::dragFor(c.press, c.handbrake, c.steer), c.drag)
            << c.press << " " << c.handbrake << " " << c.steer;
}

// Every payment into "Cash" goes through addCash: the whole part of the amount (toward zero),
// NaN leaves the balance, and the sum stops at the ends of the saved integer.
TEST(GameplayCash, AddsTheWholePartAndStopsAtTheIntLimits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A row holds the balance before, the amount paid and the balance after. The amount is cut
    // before it is added, so -0.9 on 100 changes nothing and 0.999999 on INT_MAX - 1 does not
    // reach INT_MAX. The row -100 + 3e9 shows that the limit applies to the sum, not to the
    // starting balance.
    struct CashCase {
        int balance;
        double amount;
        int after;
    } cases[] = {
        {0, 149.99, 149},           {40, 1000.0, 1040},       {100, -0.9, 100},      {100, -50.5, 50},
        {INT_MAX - 5, 10.0, INT_MAX}, {INT_MAX, 1e30, INT_MAX}, {5, inf, INT_MAX},     {INT_MIN + 5, -10.0, INT_MIN},
        {5, -inf, INT_MIN},         {5, nan, 5},              {-100, 3e9, INT_MAX},  {INT_MAX, -1.0, INT_MAX - 1},
        {INT_MAX - 1, 0.999999, INT_MAX - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(cashPlus(c.balance, c.amount), c.after) << c.balance << " + " << c.amount;

    // Read-add-write of the saved key, which is 0 while missing; a NaN amount writes it back as it was.
    sk::Runtime rt;
    auto& prefs = rt.prefs();
    EXPECT_EQ(addCash(prefs, 10.f), 10);
    EXPECT_EQ(addCash(prefs, std::nanf("")), 10);
    EXPECT_EQ(prefs.getInt("Cash"), 10);
    // Three below the limit, so adding 10 would overflow by 7. Both the returned value and the
    // stored one must stop at INT_MAX.
    prefs.setInt("Cash", INT_MAX - 3);
    EXPECT_EQ(addCash(prefs, 10), INT_MAX);
    EXPECT_EQ(prefs.getInt("Cash"), INT_MAX);
}

// A gameplay scene in miniature: every object the controller names, five levels of each kind
// with short chains, and one car template.
class GameplayFlow : public ::testing::Test {
protected:
    // Fixed step of one sixtieth of a second, so waits in the tests are whole frame counts and do
    // not depend on the speed of the machine.
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        // The log and the AdPopEnabler fields are static and outlive a test, so they are put back
        // here. Otherwise a message or a running video timer from an earlier test could change the
        // result of a later one.
        sk::Log::clear();
        AdPopEnabler::WatchVideotimerIsRunning = false;
        AdPopEnabler::WatchVideotimeRemaining = 120.f;
        prefs().setInt("StartLoading", 1); // no first-launch screen unless a test wants it
        prefs().setInt("Tutorial", 1);
    }

    sk::PreferenceStore& prefs() { return rt.prefs(); }

    // Creates an object under `parent`, or at the top of the scene when it is null, and sets its
    // own active flag. An object made active under an inactive parent still counts as inactive in
    // active(), which looks at the whole hierarchy.
    SceneObject* obj(const std::string& name, SceneObject* parent, bool active = true) {
        SceneObject* o = rt.scene().createObject(name, parent);
        o->setActive(active);
        return o;
    }
    sk::Ref<SceneObject> ref(SceneObject* o) { return sk::refTo(o); }

    // Fills one of the controller's level lists with five entries, each a record set up by `fill`
    // and an inactive course with a start point and a chain of trigger zones. `courses` must
    // already exist, because each course is created under it.
    template <class Entry, class Record>
    void levels(std::vector<Entry>& list, const std::string& kind, const char* tag, int chain,
                std::function<void(Record&, int)> fill) {
        for (int i = 0; i < 5; ++i) {
            auto record = std::make_shared<Record>();
            fill(*record, i);
            SceneObject* set = obj(kind + std::to_string(i), courses, false);
            auto* handler = set->addComponent<checkpointhandler>();
            SceneObject* start = obj("Start", set);
            // Level i lies at x = 10 * i, so each course of a kind has its own start. The start is
            // at z = 100, away from the origin, which lets a test see that the car was really
            // moved there.
            start->setPosition({10.f * i, 0.f, 100.f});
            handler->StartPos = ref(start);
            for (int c = 0; c < chain; ++c) {
                // Zones begin inactive, so a zone found active during an event was switched on by
                // the game and not by the scene setup.
                SceneObject* zone = obj("Zone" + std::to_string(c), set, false);
                zone->tag = tag;
                // The chain runs forward from the start in steps of 10: zone 0 is at z = 110, zone
                // 1 at 120 and zone 2 at 130. Their order in `checkpoints` is the order in which
                // they are to be driven.
                zone->setPosition({10.f * i, 0.f, 110.f + 10.f * c});
                zone->addComponent<sk::BoxCollider>()->isTrigger = true;
                handler->checkpoints.push_back(ref(zone));
            }
            list.push_back(Entry{record, ref(set)});
        }
    }

    // Builds the scene; the controller is created last, with every field set.
    void build(int vehicles = 2) {
        SceneObject* env = obj("Env", nullptr);
        SceneObject* city = obj("City", env);
        SceneObject* offroad = obj("Offroad", env, false);
        SceneObject* airport = obj("Airport", env, false);
        SceneObject* ui = obj("UI", nullptr);
        courses = obj("Courses", nullptr);
        // The controller's root is made outside the scene and joins it at the very end of build().
        // Created through obj() like the rest, it would be in the scene while its fields were
        // still empty.
        auto gmRoot = std::make_shared<SceneObject>("GameManager");
        gm = gmRoot->addComponent<GameManager>();
        gm->City = ref(city);
        gm->Offroad = ref(offroad);
        gm->Airport = ref(airport);
        gm->CompleteEnviornment = ref(env);
        // Makes an inactive UI object, so a test that later finds it active knows the controller
        // opened it.
        auto hidden = [&](const char* name) { return ref(obj(name, ui, false)); };
        gm->LoadingCutScene = hidden("LoadingCutScene");
        gm->FreeModedata = hidden("FreeModedata");
        gm->ChallengeModeData = hidden("ChallengeModeData");
        gm->LevelStartCheckpoints = ref(obj("LevelStartCheckpoints", ui));
        gm->Fader = hidden("Fader");
        gm->CompletePanel = hidden("CompletePanel");
        gm->CompleteMessage = hidden("CompleteMessage");
        gm->FailPanel = hidden("FailPanel");
        gm->FailMessage = hidden("FailMessage");
        gm->PausePanel = hidden("PausePanel");
        gm->loading = hidden("loading");
        gm->Dashboard = ref(obj("Dashboard", ui));
        gm->Controls = ref(obj("Controls", ui));
        gm->StartRace = hidden("StartRace");
        gm->WatchVideoPopup = hidden("WatchVideoPopup");
        gm->watchvideoanim = hidden("watchvideoanim");
        gm->Watchvideobutton = hidden("Watchvideobutton");
        gm->StartLoading = hidden("StartLoading");
        gm->Timer = hidden("Timer");
        gm->checkpoint = hidden("checkpoint");
        gm->Offroadmessage = hidden("Offroadmessage");
        gm->AirportMessage = hidden("AirportMessage");
        gm->HandPng = hidden("HandPng");
        gm->CarCamera = hidden("CarCamera");
        gm->cutscenecam1 = hidden("cutscenecam1");
        gm->cutscenecam2 = hidden("cutscenecam2");
        gm->cutscenecam3 = hidden("cutscenecam3");
        gm->Ocutscenecam1 = hidden("Ocutscenecam1");
        gm->Ocutscenecam2 = hidden("Ocutscenecam2");
        gm->Ocutscenecam3 = hidden("Ocutscenecam3");
        gm->DriftPopUp = hidden("DriftPopUp");
        gm->ParkingPopUp = hidden("ParkingPopUp");
        gm->DestructionPopUp = hidden("DestructionPopUp");
        gm->CheckpointPopup = hidden("CheckpointPopup");
        // Puts a text on a new child of `parent`. The parent must exist by then, which is why the
        // panels and popups are assigned before the texts that sit on them.
        auto textOn = [&](SceneObject* parent, const char* name) {
            return sk::refTo(obj(name, parent)->addComponent<sk::Text>());
        };
        gm->timer = textOn(gm->Timer.get(), "Text");
        gm->checkpointtxt = textOn(gm->checkpoint.get(), "Text");
        gm->TotalCash = textOn(ui, "TotalCash");
        gm->StartLoadingText = textOn(gm->StartLoading.get(), "Caption");
        gm->musicText = textOn(ui, "MusicText");
        gm->rewardDr = textOn(gm->DriftPopUp.get(), "Reward");
        gm->rewardpk = textOn(gm->ParkingPopUp.get(), "Reward");
        gm->rewardDs = textOn(gm->DestructionPopUp.get(), "Reward");
        gm->rewardck = textOn(gm->CheckpointPopup.get(), "Reward");
        SceneObject* box = obj("RewardBox", gm->CompletePanel.get());
        gm->cash = textOn(box, "Cash");
        // No controller field refers to this object. It is present just as a child of the reward
        // box, next to the cash text.
        obj("Stars", box, false);
        SceneObject* driftBar = obj("DriftBar", ui, false);
        gm->driftslider = sk::refTo(obj("Slider", driftBar)->addComponent<sk::Slider>());
        gm->drimxval = textOn(driftBar, "Max");
        SceneObject* destBar = obj("DestBar", ui, false);
        gm->Destructionslider = sk::refTo(obj("Slider", destBar)->addComponent<sk::Slider>());
        gm->mxvalue = textOn(destBar, "Max");
        gm->currentval = textOn(destBar, "Current");
        gm->musicHighlighters = {ref(obj("Prev", ui, false)), ref(obj("Next", ui, false))};
        // The two placement markers stand outside the UI. The spawn marker is moved by the game
        // itself when the car enters a briefing zone.
        gm->PlayerSpawnPos = ref(obj("PlayerSpawnPos", nullptr));
        gm->ResetPosition = ref(obj("ResetPosition", nullptr));

        // Drift rewards run from 100 to 300 in steps of 50. The first level of each kind pays a
        // different sum (100, 150, 200 and 1000), so a popup showing another kind's reward is
        // noticed.
        levels<driftlevels, LevelDrifting>(gm->_driftlevels, "Drift", "chk", 2, [](LevelDrifting& r, int i) {
            r.Duration = 60.f;
            r.Checkpoint = 2.f;
            r.TotalDriftPoints = 1000.f;
            r.Reward = 100.f + 50.f * i;
        });
        // Parking zones carry their own tag, unlike the other three kinds, which share "chk".
        // Level 0 pays 150, the sum behind the payout figures in the parking tests.
        levels<parkinglevels, LevelParking>(gm->_parkinglevels, "Parking", "parking", 2, [](LevelParking& r, int i) {
            r.Duration = 45.f;
            r.Reward = 150.f + 10.f * i;
        });
        levels<destructionlevels, DestructionCheckpoint>(gm->_destructionlevels, "Destruction", "chk", 1,
                                                         [](DestructionCheckpoint& r, int i) {
                                                             r.Duration = 60.f;
                                                             r.Obstacles = 10.f;
                                                             r.Reward = 200.f + 20.f * i;
                                                         });
        // The record's total of 3 matches the chain length of 3 passed above. The two are separate
        // values, so a change to one needs the same change to the other.
        levels<checkpointslevels, LevelCheckpoint>(gm->_checkpointslevels, "Checkpoint", "chk", 3,
                                                   [](LevelCheckpoint& r, int i) {
                                                       r.Duration = 30.f;
                                                       r.Totalcheckpoint = 3.f;
                                                       r.Reward = 1000.f + 10.f * i;
                                                   });
        // Each vehicle is a template whose function builds a new car on demand. The default of two
        // gives valid saved indices 0 and 1.
        for (int v = 0; v < vehicles; ++v) {
            auto t = std::make_shared<sk::Template>();
            t->name = "Car" + std::to_string(v);
            // The name is captured by copy, because the function is called long after this loop
            // and its variables are gone.
            t->build = [name = t->name] {
                auto car = std::make_shared<SceneObject>(name);
                auto* rb = car->addComponent<sk::Rigidbody>();
                // The scene has no ground, so with gravity on the car would fall during the long
                // waits and its position and velocity could not be checked.
                rb->useGravity = false;
                car->addComponent<sk::BoxCollider>()->size = {2.f, 1.f, 4.f};
                car->addComponent<sk::CarController>();
                car->addComponent<Player>();
                return car;
            };
            gm->PlayerVehicles.push_back(t);
        }
        // From here on the controller belongs to the scene and takes part in its frames. Tests run
        // one frame after build() before they use the car.
        rt.scene().add(gmRoot);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kFrame);
    }
    // Turns seconds into whole frames, rounding up: 2.5 s is 150 frames. The small amount taken
    // off absorbs float error, so a quotient such as 240.00002 for 4 s stays at 240 and does not
    // become 241.
    void advance(float seconds) { frames(static_cast<int>(std::ceil(seconds / kFrame - 1e-3))); }
    bool active(const sk::Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
    int events(const std::string& name) { return sk::EngineAnalytics::of(rt).count(name); }
    // Looked up anew on each call and valid only once a car has spawned, since CurrentPlayer is
    // empty until then.
    sk::Rigidbody* body() { return gm->CurrentPlayer->getComponent<sk::Rigidbody>(); }
    // The car drives into a zone: the trigger reaction of the player vehicle.
    void enter(SceneObject* zone) { gm->CurrentPlayer->getComponent<Player>()->onTriggerEnter(*zone->getComponent<sk::BoxCollider>()); }
    // Returns zone `i` of a course in driving order. The index is not checked, so it must be below
    // the chain length given in build().
    SceneObject* chainZone(const sk::Ref<SceneObject>& set, int i) {
        return set->getComponent<checkpointhandler>()->checkpoints[static_cast<std::size_t>(i)].get();
    }
    // A parking event of `level` from its start through its briefing into both of its spots.
    void parkThrough(int level) {
        // StartParking takes no level and goes by the saved CurrentParkingLevel. `level` must
        // equal that saved value, or the zones entered below belong to a course that is not being
        // played.
        gm->StartParking();
        // The countdown is running 7.75 s after a start, so 7.8 s gets past the briefing with a
        // few frames to spare.
        advance(7.8f);
        auto set = gm->_parkinglevels[static_cast<std::size_t>(level)].Checkpoints;
        enter(chainZone(set, 0));
        enter(chainZone(set, 1));
    }

    // Declared first because SetUp already needs its preferences. `gm` and `courses` are plain
    // pointers into its scene: they are null until build() runs, and must not be used after a
    // scene change until build() runs again.
    sk::Runtime rt{buildGameRegistry()};
    GameManager* gm = nullptr;
    SceneObject* courses = nullptr;
};

TEST_F(GameplayFlow, LaterStartsSpawnTheSavedVehicleOnTheFirstFrame) {
    prefs().setInt("SelectedPlayer", 1);
    prefs().setInt("Cash", 321);
    // Freemode 2 is expected to open the challenge data, while the first-launch test stores 1 and
    // expects the free-mode data.
    prefs().setInt("Freemode", 2);
    build();
    frames(1);
    ASSERT_TRUE(gm->CurrentPlayer);
    EXPECT_EQ(gm->CurrentPlayer->name, "Car1");
    EXPECT_TRUE(gm->ActiveCarPlayer->engineRunning);
    EXPECT_EQ(prefs().getString("Mode"), "null");
    EXPECT_EQ(gm->TotalCash->text, "321");
    EXPECT_TRUE(active(gm->ChallengeModeData));
    EXPECT_FALSE(active(gm->FreeModedata));
    EXPECT_TRUE(active(gm->CarCamera));
}

TEST_F(GameplayFlow, SavedVehicleOutsideTheListSpawnsVehicleZeroAndSaysWhy) {
    // One index past the end and one below zero, since a check of the upper end alone would let -1
    // through. The log is not cleared between rounds, but the message contains the index, so the
    // first round cannot satisfy the second.
    for (int bad : {7, -1}) {
        prefs().setInt("SelectedPlayer", bad);
        build();
        frames(1);
        ASSERT_TRUE(gm->CurrentPlayer) << bad;
        EXPECT_EQ(gm->CurrentPlayer->name, "Car0");
        EXPECT_TRUE(sk::Log::contains("saved SelectedPlayer " + std::to_string(bad) + " is not one of the 2 vehicles"));
        // Replaces the scene with an empty one, so the next build() does not put a second
        // controller beside the first.
        rt.loadSceneNow([](sk::Scene&, std::string&) { return true; });
    }
}

TEST_F(GameplayFlow, FirstLaunchShowsTwelveSecondsOfLoadingBeforeTheCar) {
    // A fresh installation: none of the keys set in SetUp.
    auto fresh = sk::PreferenceStore::openInMemory();
    fresh->setInt("Freemode", 1);
    // The store must be swapped before build(), because the controller reads its keys when it
    // starts.
    rt.setPrefs(std::move(fresh));
    build();
    frames(1);
    // The key is written on the first frame, not after the twelve seconds, so a start broken off
    // during loading already counts as done.
    EXPECT_EQ(prefs().getInt("StartLoading"), 1);
    EXPECT_TRUE(active(gm->StartLoading));
    EXPECT_FALSE(gm->CurrentPlayer);
    // Three waits of 4 s make up the twelve. The two captions are checked at 4 s and 8 s, and the
    // car must still be missing at 8 s.
    advance(4.f);
    EXPECT_EQ(gm->StartLoadingText->text, "initializing Resources...");
    advance(4.f);
    EXPECT_EQ(gm->StartLoadingText->text, "loading Assets...");
    EXPECT_FALSE(gm->CurrentPlayer);
    advance(4.f);
    EXPECT_TRUE(gm->CurrentPlayer);
    EXPECT_FALSE(active(gm->StartLoading));
    EXPECT_TRUE(active(gm->FreeModedata));
}

TEST_F(GameplayFlow, CheckpointEventPlaysFromBriefingToPayout) {
    prefs().setInt("Cash", 40);
    build();
    frames(1);
    gm->CheckpointsInfoloader(true);
    EXPECT_TRUE(active(gm->CheckpointPopup));
    EXPECT_EQ(gm->rewardck->text, "1000");
    gm->StartCheckpoints();
    // Event names are matched letter by letter, so the spelling here has to be the one the game
    // sends.
    EXPECT_EQ(events("StartChekPointLvl0"), 1);
    EXPECT_EQ(prefs().getString("Mode"), "checkpoint");
    EXPECT_FALSE(active(gm->CheckpointPopup));
    // The car is moved to the course's start at z = 100 within the call itself; no frame has run
    // yet.
    EXPECT_FLOAT_EQ(gm->CurrentPlayer->position().z, 100.f);
    // During the briefing the car is held kinematic. After 6 more seconds, 7.75 s in total, it is
    // released and the countdown runs.
    advance(1.75f);
    EXPECT_TRUE(body()->isKinematic);
    EXPECT_TRUE(active(gm->StartRace));
    advance(6.f);
    EXPECT_TRUE(gm->event.timerIsRunning);
    EXPECT_FALSE(body()->isKinematic);
    auto set = gm->_checkpointslevels[0].Checkpoints;
    EXPECT_TRUE(active(set));
    for (int i = 0; i < 3; ++i) {
        SceneObject* zone = chainZone(set, i);
        // enter() calls the trigger reaction directly and would work on an inactive zone too. This
        // check is what proves that the chain switched the next zone on.
        ASSERT_TRUE(zone->activeInHierarchy()) << i;
        enter(zone);
        EXPECT_FALSE(zone->activeInHierarchy());
        // The counter is read in the middle of the chain, because finishing the last zone resets
        // it. The text is already right before the next frame, so the trigger reaction writes it.
        if (i == 1) {
            EXPECT_EQ(gm->checkpointtxt->text, "02 / <color=white>03</color>");
        }
        frames(1);
    }
    // The completion has already put the counter back to 0 when the text is written.
    EXPECT_EQ(gm->checkpointtxt->text, "00 / <color=white>03</color>");
    EXPECT_EQ(events("CompCheckPointLvl0"), 1);
    EXPECT_EQ(prefs().getInt("CurrentCheckpointLevel"), 1);
    EXPECT_FALSE(gm->event.timerIsRunning);
    EXPECT_TRUE(active(gm->CompleteMessage));
    advance(2.5f);
    EXPECT_TRUE(active(gm->CompletePanel));
    // 40 + 1000. The whole sum is saved by the time the panel is open, while the figures on screen
    // are still counting up.
    EXPECT_EQ(prefs().getInt("Cash"), 1040);
    advance(2.f);
    // 1000 counts up in 50 steps of 20.
    EXPECT_EQ(gm->cash->text, "1000");
    EXPECT_EQ(gm->TotalCash->text, "1040");
    advance(0.5f);
    EXPECT_TRUE(active(gm->Watchvideobutton));
}

// The four briefing zones, matched by tag: each opens its own popup with its level's reward,
// moves the spawn point to the zone, and closes the popup again when the car leaves.
TEST_F(GameplayFlow, EachBriefingZoneOpensItsOwnPopupWithItsLevelsReward) {
    build();
    frames(1);
    // Pairs a zone tag with the controller fields it must affect. Pointers to members let one loop
    // check all four kinds against each other.
    struct Zone {
        const char* tag;
        sk::Ref<SceneObject> GameManager::*popup;
        sk::Ref<sk::Text> GameManager::*reward;
        const char* text;
    } zones[] = {{"Drift", &GameManager::DriftPopUp, &GameManager::rewardDr, "100"},
                 {"park", &GameManager::ParkingPopUp, &GameManager::rewardpk, "150"},
                 {"dest", &GameManager::DestructionPopUp, &GameManager::rewardDs, "200"},
                 {"chkpoint", &GameManager::CheckpointPopup, &GameManager::rewardck, "1000"}};
    float x = 0.f;
    for (const auto& z : zones) {
        SceneObject* zone = obj(std::string("Briefing ") + z.tag, nullptr);
        zone->tag = z.tag;
        // Each zone stands 25 further along x than the last, so a spawn point left over from the
        // previous zone would fail the position check below.
        zone->setPosition({x += 25.f, 0.f, -30.f});
        auto* collider = zone->addComponent<sk::BoxCollider>();
        collider->isTrigger = true;
        enter(zone);
        // Comparing addresses makes the expected value true just for the zone's own popup, so the
        // other three are checked to be closed in the same pass.
        for (const auto& other : zones) EXPECT_EQ(active(gm->*other.popup), &other == &z) << z.tag << " shows " << other.tag;
        EXPECT_EQ((gm->*z.reward)->text, z.text) << z.tag;
        EXPECT_FLOAT_EQ(gm->event.Totalreward, std::stof(z.text)) << z.tag;
        EXPECT_EQ(gm->PlayerSpawnPos->position(), zone->position()) << z.tag;
        gm->CurrentPlayer->getComponent<Player>()->onTriggerExit(*collider);
        EXPECT_FALSE(active(gm->*z.popup)) << z.tag;
    }
    // Leaving the checkpoint briefing writes no text: the free-cash popup's 500 stays.
    gm->WatchvideoInfo(true);
    gm->CheckpointsInfoloader(false);
    EXPECT_EQ(gm->rewardck->text, "500");
    // Emptied first, so that the 100 found afterwards must have been written by the closing call.
    gm->rewardDr->text = "";
    gm->DriftInfoloader(false);
    EXPECT_EQ(gm->rewardDr->text, "100") << "the other kinds write it either way";
}

TEST_F(GameplayFlow, RoundMoneyFiguresShowInPlainDigits) {
    // 99000 + the 1000 reward of checkpoint level 0: the total ends on 100000, not "1e+05".
    prefs().setInt("Cash", 99000);
    build();
    frames(1);
    gm->StartCheckpoints();
    advance(7.8f);
    auto set = gm->_checkpointslevels[0].Checkpoints;
    // The zones are entered back to back with no frame between them; the event still has to count
    // all three and complete.
    for (int i = 0; i < 3; ++i) enter(chainZone(set, i));
    advance(2.5f + 2.f);
    EXPECT_EQ(prefs().getInt("Cash"), 100000);
    EXPECT_EQ(gm->TotalCash->text, "100000");
    // Doubling pays the reward a second time: the reward text goes from 1000 to 2000 and the total
    // from 100000 to 101000.
    gm->_2xreward();
    EXPECT_EQ(gm->cash->text, "2000");
    EXPECT_EQ(gm->TotalCash->text, "101000");
}

TEST_F(GameplayFlow, DestructionAreaFollowsTheLevelPlayed) {
    // Level 2 brings the airport, level 4 the off-road area; a damaged key beyond 4 plays
    // level 4, and its area with it.
    for (int stored : {2, 4, 9}) {
        prefs().setInt("CurrentDestructionLevel", stored);
        build();
        frames(1);
        gm->Startdestruction();
        EXPECT_EQ(gm->event.currentLevel, std::min(stored, 4)) << stored;
        EXPECT_EQ(active(gm->Airport), stored == 2) << stored;
        EXPECT_EQ(active(gm->Offroad), stored >= 4) << stored;
        // Clears the scene for the next stored level, so an area left open by this round cannot
        // show up in the following one.
        rt.loadSceneNow([](sk::Scene&, std::string&) { return true; });
    }
}

TEST_F(GameplayFlow, PayoutsStopAtTheLargestBalanceInsteadOfWrapping) {
    // A hand-edited balance near the top: the parking payout (150), the doubled reward and the
    // free-cash video all leave the most the store holds, never a negative balance.
    prefs().setInt("Cash", INT_MAX - 100);
    build();
    frames(1);
    parkThrough(0);
    advance(2.6f);
    EXPECT_EQ(prefs().getInt("Cash"), INT_MAX);
    gm->_2xreward();
    EXPECT_EQ(prefs().getInt("Cash"), INT_MAX);
    gm->checkpointreward_video();
    EXPECT_EQ(prefs().getInt("Cash"), INT_MAX);
}

TEST_F(GameplayFlow, CountUpTotalNeverPassesTheSavedCash) {
    prefs().setInt("Cash", 7);
    prefs().setInt("CurrentParkingLevel", 0);
    build();
    frames(1);
    gm->StartParking();
    advance(7.8f);
    auto set = gm->_parkinglevels[0].Checkpoints;
    enter(chainZone(set, 0));
    EXPECT_TRUE(body()->isKinematic); // a parking spot stops the car dead
    enter(chainZone(set, 1));
    EXPECT_EQ(events("CompParkingLvl0"), 1);
    advance(2.5f);
    // Reward 150: the reward text reaches 150 in 8 steps; the shown total stops at the saved
    // 157 rather than 7 + 160.
    EXPECT_EQ(prefs().getInt("Cash"), 157);
    // The count-up moves by 20 each frame, so seven frames show 140. The eighth would make 160 and
    // is held at the reward of 150.
    frames(7);
    EXPECT_EQ(gm->cash->text, "140");
    frames(1);
    EXPECT_EQ(gm->cash->text, "150");
    EXPECT_EQ(gm->TotalCash->text, "157");
    // The doubled reward adds another 150 to the saved 157, giving 307, and both texts show the
    // final figures at once.
    gm->_2xreward();
    EXPECT_EQ(prefs().getInt("Cash"), 307);
    EXPECT_EQ(gm->cash->text, "300");
    EXPECT_EQ(gm->TotalCash->text, "307");
}

TEST_F(GameplayFlow, TimeOutFailsAndAFailedEventIsNeverPaid) {
    prefs().setInt("Cash", 10);
    build();
    frames(1);
    gm->StartCheckpoints();
    // The briefing plus the level's full 30 s, with no zone entered, so the countdown runs out.
    advance(7.8f + 30.f);
    EXPECT_TRUE(gm->event.isfail);
    EXPECT_TRUE(active(gm->FailPanel));
    // The last checkpoint reached in the half second before the car freezes pays nothing.
    GameManager::chkdone = true;
    gm->EventComplete();
    advance(3.f);
    EXPECT_FALSE(active(gm->CompletePanel));
    EXPECT_EQ(prefs().getInt("Cash"), 10);
    EXPECT_EQ(events("CompCheckPointLvl0"), 0);
    EXPECT_EQ(prefs().getInt("CurrentCheckpointLevel"), 0);
    EXPECT_TRUE(body()->isKinematic);
    // Retry: the same level with a fresh countdown.
    gm->Restart();
    EXPECT_EQ(events("Retry0Lvl0"), 1);
    EXPECT_FALSE(active(gm->FailPanel));
    advance(7.8f);
    EXPECT_TRUE(gm->event.timerIsRunning);
    EXPECT_FALSE(gm->event.isfail);
    // The countdown starts shortly before 7.8 s, so a few frames have already been taken off. The
    // tolerance of 0.1 s allows six of them.
    EXPECT_NEAR(gm->event.timeRemaining, 30.f, 0.1f);
}

TEST_F(GameplayFlow, PauseHoldsTheCountdownAndFreeRoamingResumeStartsNone) {
    build();
    frames(1);
    // First pause while roaming freely: resuming must not start a countdown, since no event is
    // being played.
    gm->pause();
    EXPECT_EQ(events("Pause0Lvl0"), 1);
    gm->resume();
    EXPECT_FALSE(gm->event.timerIsRunning);
    gm->StartCheckpoints();
    advance(7.8f + 5.f);
    gm->pause();
    // A copy is needed, because the text object itself changes when the countdown goes on.
    const std::string shown = gm->timer->text;
    advance(3.f);
    EXPECT_EQ(gm->timer->text, shown);
    EXPECT_TRUE(body()->isKinematic);
    EXPECT_TRUE(active(gm->PausePanel));
    gm->resume();
    EXPECT_FALSE(active(gm->PausePanel));
    EXPECT_TRUE(gm->event.timerIsRunning);
    // One frame is enough to see a change, as a sixtieth of a second moves the thousandths by
    // about 16.
    frames(1);
    EXPECT_NE(gm->timer->text, shown);
    gm->leave();
    EXPECT_EQ(prefs().getString("Mode"), "null");
    EXPECT_FALSE(active(gm->Timer));
    // The same check after leaving an event that still had time left: the old countdown must not
    // come back to life on resume.
    gm->pause();
    gm->resume();
    EXPECT_FALSE(gm->event.timerIsRunning);
}

TEST_F(GameplayFlow, LastLevelIsOfferedAgainAndNextNamesTheLevelBefore) {
    prefs().setInt("CurrentParkingLevel", 4);
    build();
    frames(1);
    parkThrough(4);
    // Level 4 is the last of the five, so the saved level stays at 4 where a finished level 0
    // moves on to 1.
    EXPECT_EQ(prefs().getInt("CurrentParkingLevel"), 4);
    advance(5.f);
    gm->NextEvent();
    // The event is named after the saved level minus one. Normally that is the level just
    // finished, but here the saved level did not move, so 4 gives Lvl3 although level 4 was
    // played.
    EXPECT_EQ(events("Next0Lvl3"), 1);
    // One start comes from parkThrough() and the second from NextEvent(), which plays the last
    // level again.
    EXPECT_EQ(events("StartParkingLvl4"), 2);
    EXPECT_EQ(gm->event.currentLevel, 4);
    EXPECT_FALSE(active(gm->CompletePanel));
}

TEST_F(GameplayFlow, MusicButtonsWithoutASoundManagerDoNothing) {
    build();
    frames(1);
    // The scene built above contains no sound manager. Both buttons must leave the source index,
    // the saved clip and the highlighters as they were.
    gm->ChangeMusic(1);
    gm->ChangeMusic(0);
    EXPECT_EQ(gm->bgSourceID, 0);
    EXPECT_FALSE(prefs().hasKey("ClipID"));
    EXPECT_FALSE(active(gm->musicHighlighters[0]));
}

TEST_F(GameplayFlow, TutorialHandFreezesTheCarAtTheFirstBriefingOnly) {
    // An empty store drops the "Tutorial" key set in SetUp, which brings the hand back.
    // "StartLoading" is set again so that the car is there after one frame.
    rt.setPrefs(sk::PreferenceStore::openInMemory());
    prefs().setInt("StartLoading", 1);
    build();
    frames(1);
    gm->DriftInfoloader(true);
    EXPECT_TRUE(active(gm->HandPng));
    EXPECT_TRUE(body()->isKinematic);
    EXPECT_FALSE(gm->ActiveCarPlayer->engineRunning);
    gm->DriftInfoloader(false);
    gm->ResetPlayer();
    EXPECT_FALSE(active(gm->HandPng));
    EXPECT_FALSE(body()->isKinematic);
    // A second briefing, of another kind, must not freeze the car again: the hand belongs to the
    // first one alone.
    gm->ParkingInfoloader(true);
    EXPECT_FALSE(body()->isKinematic);
}

TEST_F(GameplayFlow, BoostsScaleTheVelocityOnceAndEaseTheDragAfterTheirOwnWait) {
    build();
    frames(1);
    SceneObject* single = obj("Boost", nullptr);
    single->tag = "AddForce";
    single->addComponent<sk::BoxCollider>()->isTrigger = true;
    SceneObject* twice = obj("BoostDouble", nullptr);
    twice->tag = "AddForceDouble";
    twice->addComponent<sk::BoxCollider>()->isTrigger = true;
    enter(single);
    advance(0.5f);
    // The second boost comes half a second after the first, so their waits overlap and end half a
    // second apart.
    enter(single);
    EXPECT_FLOAT_EQ(body()->drag, 0.5f);
    advance(1.05f);
    EXPECT_FLOAT_EQ(body()->drag, 0.05f); // the first boost's wait is over
    // The drag is raised again by hand. If it is back at 0.05 half a second later, the second
    // boost ended its own wait and was not swallowed by the first.
    body()->drag = 0.5f;
    advance(0.5f);
    EXPECT_FLOAT_EQ(body()->drag, 0.05f); // and then the second one's
    // The velocity is scaled once on entry, and two boosts multiply.
    body()->velocity = {0.f, 0.f, 20.f};
    enter(twice);
    EXPECT_FLOAT_EQ(body()->velocity.z, 30.f);
    body()->velocity = {0.f, 0.f, 20.f};
    enter(single);
    enter(single);
    // 20 * 1.2 * 1.2 = 28.8. A small tolerance is used because two float multiplications need not
    // land on the exact value.
    EXPECT_NEAR(body()->velocity.z, 28.8f, 1e-4f);
    body()->velocity = glm::vec3(0.f);
    enter(twice);
    EXPECT_EQ(body()->velocity, glm::vec3(0.f)); // at rest a boost adds nothing
}

} // namespace
