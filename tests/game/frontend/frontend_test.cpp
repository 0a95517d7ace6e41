// The front end's building blocks on small scenes: menu buttons that pass a screen or a kind,
// the garage's content rule, slider values to mixer decibels, and the sound manager's sources
// (stopping the effects cuts their one-shots, the button source plays through the pause).
#include "runner/AllTypes.h"
#include "frontend/AudioManager.h"
#include "frontend/Garage.h"
#include "frontend/MenuScreensController.h"
#include "frontend/SoundManager.h"
#include "platform/audio/Synth.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace {

// The scenes are JSON text held in the tests. rt_ is declared before loader_, so the loader is
// destroyed first, while the runtime it was built on still exists.
class FrontendScene : public ::testing::Test {
protected:
    void SetUp() override {
        loader_ = std::make_unique<sk::ContentLoader>(rt_, fs::temp_directory_path());
        addFrontendValidator(*loader_);
    }
    // These instance references are static and outlive the fixture's runtime, so each test clears
    // them or the next one would begin with a reference left over from this scene.
    void TearDown() override {
        MenuScreensController::Instance.reset();
        SoundManager::Instance.reset();
        Garage::Instance.reset();
    }
    // Returns the result and the message instead of asserting, because one test expects a refusal.
    // The name "menu.json" is only a label for the text, and it turns up at the front of
    // validation errors.
    bool load(const std::string& text, std::string& error) {
        return rt_.loadSceneNow([&](sk::Scene& s, std::string& e) { return loader_->loadSceneText(text, "menu.json", s, e); },
                                1, &error);
    }
    sk::SceneObject* find(const char* path) { return rt_.scene().find(path); }
    // A missing object and an inactive one both read as not shown, while click below dereferences
    // the object and its Button unchecked, so its path must name an existing button.
    bool shown(const char* path) { return find(path) && find(path)->activeInHierarchy(); }
    bool click(const char* path) { return find(path)->getComponent<sk::Button>()->click(); }

    sk::Runtime rt_{buildGameRegistry()};
    std::unique_ptr<sk::ContentLoader> loader_;
};

// Three screens, a controller, and buttons bound to both forms of the switch.
const char* kMenu = R"({"objects": [
  {"name": "Screens", "children": [
    {"name": "Main", "active": false, "components": [{"type": "MenuScreen", "_ScreenType": "MainMenu"}]},
    {"name": "Shop", "active": false, "components": [{"type": "MenuScreen", "_ScreenType": "Shop"}]},
    {"name": "Setting", "active": false, "components": [{"type": "MenuScreen", "_ScreenType": 5}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "ToShop", "components": [{"type": "Button", "onClick": [
      {"target": "/Menu", "component": "MenuScreensController", "method": "OpenScreens", "arg": "/Screens/Shop"}]}]},
    {"name": "ToSetting", "components": [{"type": "Button", "onClick": [
      {"target": "/Menu", "component": "MenuScreensController", "method": "OpenScreens", "arg": 5}]}]},
    {"name": "Back", "components": [{"type": "Button", "onClick": [
      {"target": "/Menu", "component": "MenuScreensController", "method": "CloseScreen"}]}]}]},
  {"name": "Menu", "components": [{"type": "MenuScreensController",
    "_Screens": ["/Screens/Main", "/Screens/Shop", "/Screens/Setting"], "defaultScreen": "/Screens/Main"}]}
]})";

TEST_F(FrontendScene, ButtonsPassTheScreenOrItsKindAndBackWalksTheStack) {
    std::string error;
    ASSERT_TRUE(load(kMenu, error)) << error;
    MenuScreensController* menu = MenuScreensController::Instance.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(shown("/Screens/Main"));
    // The default screen counts as the first stack entry, so the sizes below run one ahead of the
    // number of clicks.
    EXPECT_EQ(menu->ScreenStack.size(), 1u);

    ASSERT_TRUE(click("/Canvas/ToShop")); // the screen itself, an object path in content
    EXPECT_TRUE(shown("/Screens/Shop"));
    EXPECT_FALSE(shown("/Screens/Main"));
    ASSERT_TRUE(click("/Canvas/ToSetting")); // its kind, an integer
    EXPECT_TRUE(shown("/Screens/Setting"));
    // Main, Shop and Setting now lie on the stack in that order: one entry from the start plus one
    // for each of the two clicks.
    EXPECT_EQ(menu->ScreenStack.size(), 3u);
    EXPECT_EQ(menu->currentScreen.get(), find("/Screens/Setting")->getComponent<MenuScreen>());

    // Opening a stacked screen shows it and leaves the stack alone.
    ASSERT_TRUE(click("/Canvas/ToShop"));
    EXPECT_TRUE(shown("/Screens/Shop"));
    EXPECT_EQ(menu->ScreenStack.size(), 3u);
    // The shown screen and the current screen may differ here: Shop is visible, yet Setting is
    // still on top. The first Back therefore pops Setting and lands on Shop, and the second pops
    // Shop and lands on Main.
    EXPECT_EQ(menu->currentScreen.get(), find("/Screens/Setting")->getComponent<MenuScreen>());

    // Back pops the top and shows what lies under it, down to the main menu; with no garage in
    // the scene the main menu shows without a preview.
    ASSERT_TRUE(click("/Canvas/Back"));
    EXPECT_TRUE(shown("/Screens/Shop"));
    ASSERT_TRUE(click("/Canvas/Back"));
    EXPECT_TRUE(shown("/Screens/Main"));
    EXPECT_EQ(menu->ScreenStack.size(), 1u);
}

TEST_F(FrontendScene, NegativeVehiclePriceIsRefused) {
    std::string error;
    EXPECT_FALSE(load(R"({"objects": [{"name": "G", "components": [{"type": "Garage",
        "_Vehicles": [{"VehiclName": "Free", "Price": 0}, {"VehiclName": "Odd", "Price": -5}]}]}]})",
                      error));
    // Vehicle 0 has a price of 0 and passes, so the path has to point at index 1. The message
    // carries the file label, the path through the JSON and the rule, which lets a content author
    // find the exact value.
    EXPECT_NE(error.find("menu.json: /objects/0/components/0/_Vehicles/1/Price: expected a price of 0 or more"),
              std::string::npos)
        << error;
}

// A garage of `n` vehicles, each with a thumbnail whose child 1 is its lock.
std::string garageScene(int n) {
    std::string thumbs, vehicles;
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(i);
        thumbs += std::string(i ? "," : "") + R"({"name": "T)" + id + R"(", "components": [{"type": "Image"}], "children": [
            {"name": "Car"}, {"name": "Lock"}]})";
        // Prices rise by 100 per index: vehicle 0 is free, vehicle 2 costs 200 and vehicle 6 costs
        // 600. Each vehicle finds its thumbnail by the object path built from the same index, so
        // the two lists must stay in step.
        vehicles += std::string(i ? "," : "") + R"({"VehiclName": "V)" + id + R"(", "Price": )" + std::to_string(i * 100) +
                    R"(, "previwbtn": "/Thumbs/T)" + id + R"("})";
    }
    return R"({"objects": [{"name": "Thumbs", "children": [)" + thumbs + R"(]},
        {"name": "Get"}, {"name": "Drive"},
        {"name": "G", "components": [{"type": "Garage", "Get": "/Get", "Driveit": "/Drive", "_Vehicles": [)" + vehicles +
           "]}]}]}";
}

TEST_F(FrontendScene, DaySevenPrizeShowsAtOnceAndNeedsASeventhCar) {
    std::string error;
    ASSERT_TRUE(load(garageScene(7), error)) << error;
    rt_.frame(1.f / 60.f);
    Garage* garage = Garage::Instance.get();
    ASSERT_NE(garage, nullptr);
    // Showing vehicle 2 separates the two effects of the reward: the lock of vehicle 6 must go,
    // while the Get button still belongs to vehicle 2, which nobody owns.
    garage->Preview(2); // another car on show
    EXPECT_TRUE(shown("/Thumbs/T6/Lock"));
    garage->Day7reward();
    // The seventh vehicle sits at index 6, and ownership is saved under that zero-based index.
    EXPECT_EQ(rt_.prefs().getInt("V6Owned"), 1);
    EXPECT_FALSE(shown("/Thumbs/T6/Lock")) << "the prize's lock goes at once";
    EXPECT_TRUE(shown("/Get")) << "the car on show is still for sale";
    garage->Preview(6);
    EXPECT_TRUE(shown("/Drive"));
    EXPECT_FALSE(shown("/Get"));
    garage->OnClickGet(); // owned: nothing to pay, even with no cash
    // The test never sets any cash, so a missing key shows that the call neither charged the 600
    // nor wrote a balance.
    EXPECT_FALSE(rt_.prefs().hasKey("Cash"));

    // The second scene runs on the same runtime, so the preferences from the first half, V6Owned
    // among them, are still there. That is why the keys are compared before and after instead of
    // being expected empty.
    ASSERT_TRUE(load(garageScene(2), error)) << error;
    rt_.frame(1.f / 60.f);
    ASSERT_NE(Garage::Instance.get(), nullptr);
    const auto keysBefore = rt_.prefs().keys();
    // With two vehicles there is no index 6: the reward must log its reason and add no key, or a
    // car that does not exist would be saved as owned.
    Garage::Instance->Day7reward();
    EXPECT_TRUE(sk::Log::contains("the day-7 reward needs a seventh vehicle"));
    EXPECT_EQ(rt_.prefs().keys(), keysBefore);
}

// The expected values follow 30 times the base-10 logarithm of the slider, held between -80 and 0.
// For 0.5 that is 30 x -0.30103 = -9.031; for 1e-10 it would be -300, so the floor applies; for 2
// it would be about +9, so the ceiling does.
TEST(FrontendVolume, SliderValuesBecomeDecibelsNeverInfinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value, decibels;
    } cases[] = {
        {1.f, 0.f},      {0.75f, -3.748f}, {0.5f, -9.031f}, {0.25f, -18.062f}, {0.1f, -30.f}, {0.01f, -60.f},
        {0.f, -80.f},    {-1.f, -80.f},    {nan, -80.f},    {1e-10f, -80.f},   {2.f, 0.f},    {inf, 0.f},
        {-inf, -80.f},
    };
    for (const auto& c : cases) {
        const float db = AudioSetting::decibelsFor(c.value);
        EXPECT_TRUE(std::isfinite(db)) << c.value;
        EXPECT_NEAR(db, c.decibels, 0.01f) << c.value;
    }
    // The plain formula would give 10^(-80/20) = 0.0001, but the floor has to be exact silence,
    // hence the exact comparison with zero. Not-a-number is silent as well.
    EXPECT_EQ(sk::AudioMixer::decibelsToGain(-80.f), 0.f);
    EXPECT_EQ(sk::AudioMixer::decibelsToGain(nan), 0.f);
    EXPECT_NEAR(sk::AudioMixer::decibelsToGain(-9.031f), 0.3535f, 1e-3f);
}

TEST(FrontendVolume, ADeclaredGroupKeepsThePlayersVolume) {
    sk::AudioMixer mixer;
    mixer.addGroup("Music", "MusicVolume");
    ASSERT_TRUE(mixer.setFloat("MusicVolume", -12.f));
    mixer.addGroup("Music", "MusicVolume"); // the next scene declares the same groups
    float db = 0.f;
    ASSERT_TRUE(mixer.getFloat("MusicVolume", db));
    EXPECT_EQ(db, -12.f);
    // Declaring a group again must neither add a second entry nor reset its level, or each scene
    // change would undo the player's setting. The gain is then 10^(-12/20), about 0.251, and a
    // group nobody declared plays at full gain.
    EXPECT_EQ(mixer.groups.size(), 1u);
    EXPECT_NEAR(mixer.groupGain("Music"), std::pow(10.f, -12.f / 20.f), 1e-5f);
    EXPECT_EQ(mixer.groupGain("Elsewhere"), 1.f);
}

// A sound manager with its four sources, made in code.
class SoundSources : public ::testing::Test {
protected:
    void SetUp() override {
        sk::addSynthesizedClips(rt_.audio(), false);
        sk::SceneObject* o = rt_.scene().createObject("SoundManager");
        // Each source gets a child object of its own, so stopping or pausing one can be told apart
        // from the others.
        auto source = [&](const char* name) {
            return sk::refTo(rt_.scene().createObject(name, o)->addComponent<sk::AudioSource>());
        };
        sm_ = o->addComponent<SoundManager>();
        sm_->Sfx_source = source("Sfx");
        sm_->Button_source = source("Button");
        sm_->CounterSource = source("Counter");
        sm_->Music_source = source("Music");
        sm_->button_sound_clip = rt_.audio().clip("button");
        sm_->checkpoint = rt_.audio().clip("checkpoint");
        sm_->counting = rt_.audio().clip("counting");
        // All sources and clips must be assigned before this frame, since the manager sets its
        // sources up during it.
        rt_.frame(1.f / 60.f); // first frame: the manager takes over its sources
    }
    void TearDown() override { SoundManager::Instance.reset(); }
    std::size_t oneShotsOf(const sk::Ref<sk::AudioSource>& s) {
        std::size_t n = 0;
        // Adds the comparison itself, true counting as 1, so the sum is the number of one-shots
        // started by this source.
        for (const auto& o : rt_.audio().oneShots()) n += o.source == s.get();
        return n;
    }
    sk::Runtime rt_{buildGameRegistry()};
    SoundManager* sm_ = nullptr;
};

TEST_F(SoundSources, StoppingTheEffectsCutsTheirOneShotsOnly) {
    ASSERT_EQ(SoundManager::Instance.get(), sm_);
    sm_->sfxplay(sm_->checkpoint);
    sm_->sfxplay(sm_->checkpoint); // overlapping one-shots both play
    sm_->ButtonSound();
    EXPECT_EQ(oneShotsOf(sm_->Sfx_source), 2u);
    sm_->Stopsfx();
    EXPECT_EQ(oneShotsOf(sm_->Sfx_source), 0u);
    EXPECT_EQ(oneShotsOf(sm_->Button_source), 1u);
}

TEST_F(SoundSources, ThePauseHoldsEffectsButNotClicksOrTheCounter) {
    sm_->Pause();
    EXPECT_TRUE(rt_.audio().listenerPaused);
    sm_->sfxplay(sm_->checkpoint);
    sm_->ButtonSound();
    sm_->countingSound();
    // Moves the audio on by 50 ms without running a scene frame, so playback position is the only
    // evidence of what the pause holds.
    rt_.audio().advance(0.05f);
    for (const auto& o : rt_.audio().oneShots()) {
        // A held effect stays queued at exactly 0 and is not dropped, while one-shots from the
        // other sources must have moved on.
        if (o.source == sm_->Sfx_source.get()) EXPECT_EQ(o.position, 0.0) << "effects wait for the resume";
        else EXPECT_GT(o.position, 0.0) << o.clip->name << " plays through the pause";
    }
    sm_->Resume();
    EXPECT_FALSE(rt_.audio().listenerPaused);
}

TEST_F(SoundSources, AGameplayTrackOutsideThePlaylistPlaysTheFirst) {
    sm_->Gameplayclip = {rt_.audio().clip("gameplay1"), rt_.audio().clip("gameplay2")};
    sm_->GameplayTitles = {"One"};
    // The list has two tracks, so 2 is the first index past the end, -1 lies below it and 99 far
    // beyond. Since 1 comes just before 2, the fallback is seen to switch the clip back from the
    // second track to the first.
    for (int id : {0, 1, 2, -1, 99}) {
        sm_->StartGamePlaySound(id);
        const int expected = (id == 1) ? 1 : 0;
        EXPECT_EQ(sm_->Music_source->clip, sm_->Gameplayclip[static_cast<std::size_t>(expected)]) << id;
    }
    // Titles fall back as the tracks do: index 7 is outside the playlist and takes the first
    // track's title. Index 1 is a real track beyond the shorter title list, so it uses its clip's
    // name.
    EXPECT_EQ(sm_->gameplayTitle(7), "One");
    EXPECT_EQ(sm_->gameplayTitle(1), "gameplay2"); // no title: the clip's name
}

} // namespace
