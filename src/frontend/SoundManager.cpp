/*
 * Takes the game from the splash to the menu and plays its music and sounds from an object kept
 * across scene loads. Control passes from onCreate to beginStartup, eight seconds later to
 * StartGame, and then either straight to loadScene or, while no policy answer is saved, through
 * the policy panel and Accept. Instance is filled in on the first frame and not at creation, which
 * is how onCreate tells a second copy from the running manager. Callers that know a clip by its
 * field name go through clipNamed, and the sound methods do nothing when their audio source is
 * missing.
 */
#include "frontend/SoundManager.h"

#include "base/Analytics.h"
#include "base/OptionalServices.h"
#include "base/SavedKeys.h"
#include "base/SceneIndex.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"

sk::Ref<SoundManager> SoundManager::Instance;
bool SoundManager::SpecialScreentoopen = false;
bool SoundManager::showoffernow = true;

namespace {

// Time from showing the splash to the StartGame call.
constexpr float kSplashSeconds = 8.f;
constexpr float kLoadingSeconds = 1.f;

} // namespace

// Two registered names lead to other methods than their C++ namesakes: "StartBGMusics" runs
// playMusicByName and "sfxplay" runs playEffectByName, since a caller by name passes a string and
// the namesakes take a clip reference.
void SoundManager::describe(sk::Describe<SoundManager>& d) {
    d.staticField("Instance", &SoundManager::Instance)
        .field("Music_source", &SoundManager::Music_source)
        .field("CounterSource", &SoundManager::CounterSource)
        .field("Sfx_source", &SoundManager::Sfx_source)
        .field("Button_source", &SoundManager::Button_source)
        .field("MainMenuclip", &SoundManager::MainMenuclip)
        .field("bgm1", &SoundManager::bgm1)
        .field("bgm2", &SoundManager::bgm2)
        .field("bgm3", &SoundManager::bgm3)
        .field("bgm4", &SoundManager::bgm4)
        .field("Gameplayclip", &SoundManager::Gameplayclip)
        .field("GameplayTitles", &SoundManager::GameplayTitles)
        .field("button_sound_clip", &SoundManager::button_sound_clip)
        .field("checkpoint", &SoundManager::checkpoint)
        .field("counting", &SoundManager::counting)
        .field("destruction", &SoundManager::destruction)
        .field("backbutton", &SoundManager::backbutton)
        .field("playbutton", &SoundManager::playbutton)
        .field("buy", &SoundManager::buy)
        .field("bonusadd", &SoundManager::bonusadd)
        .field("LoadingScreen", &SoundManager::LoadingScreen)
        .field("PolicyPannel", &SoundManager::PolicyPannel)
        .field("SplashScreen", &SoundManager::SplashScreen)
        .field("Output", &SoundManager::Output)
        .staticField("SpecialScreentoopen", &SoundManager::SpecialScreentoopen)
        .staticField("showoffernow", &SoundManager::showoffernow)
        .method("StartBGMusics", &SoundManager::playMusicByName)
        .method("StartGamePlaySound", &SoundManager::StartGamePlaySound)
        .method("StopGamePlaySound", &SoundManager::StopGamePlaySound)
        .method("sfxplay", &SoundManager::playEffectByName)
        .method("ButtonSound", &SoundManager::ButtonSound)
        .method("OnclickPlay", &SoundManager::OnclickPlay)
        .method("OnclickBack", &SoundManager::OnclickBack)
        .method("countingSound", &SoundManager::countingSound)
        .method("Stopsfx", &SoundManager::Stopsfx)
        .method("StartSFXSound", &SoundManager::StartSFXSound)
        .method("Pause", &SoundManager::Pause)
        .method("Resume", &SoundManager::Resume)
        .method("StartGame", &SoundManager::StartGame)
        .method("Accept", &SoundManager::Accept)
        .method("OpenUrl", &SoundManager::OpenUrl);
}

// --- lifecycle ----------------------------------------------------------------------------------

void SoundManager::onCreate() {
    // On the first load Instance is still empty here, because a manager enters itself in
    // onFirstFrame, so the normal start below follows.
    if (SoundManager* first = Instance.get(); first && first != this) {
        // The start-up scene loaded a second time: the running manager keeps the music going
        // and runs this scene's start-up, so the splash leads on to the menu again.
        sk::Log::write("SoundManager: one is running already; the new one removes itself");
        // The three panels belong to the scene just loaded, so the running manager must take them
        // over before beginStartup shows the splash through them.
        first->SplashScreen = SplashScreen;
        first->PolicyPannel = PolicyPannel;
        first->LoadingScreen = LoadingScreen;
        first->beginStartup();
        // Returning here also skips "GameStarted", which is sent by the manager that stays.
        object().scene()->destroy(&object());
        return;
    }
    beginStartup();
    SendAnalyticsEvent(runtime(), "GameStarted");
}

void SoundManager::beginStartup() {
    setActive(SplashScreen, true);
    // A StartGame still pending from an earlier start-up is dropped first; otherwise it would cut
    // the new splash short and run the sequence twice.
    cancelInvoke("StartGame");
    invoke("StartGame", kSplashSeconds);
}

void SoundManager::onFirstFrame() {
    // A second copy must not replace the running manager in Instance, even if its first frame
    // still comes.
    if (Instance && Instance.get() != this) return;
    Instance = sk::refTo(this);
    object().keepOnLoad = true;
    if (auto* music = Music_source.get()) music->setEnabled(true);
    StartSFXSound();
    if (auto* button = Button_source.get()) button->ignoreListenerPause = true;
}

// --- start-up -----------------------------------------------------------------------------------

void SoundManager::StartGame() {
    setActive(SplashScreen, false);
    auto& prefs = runtime().prefs();
    // The presence of the key decides, not its value; Accept writes it.
    if (prefs.hasKey(keys::Policy)) {
        setActive(PolicyPannel, false);
        startSequence(loadScene(kLoadingSeconds));
        return;
    }
    // First launch: the policy panel waits for the player.
    setActive(PolicyPannel, true);
    setActive(LoadingScreen, false);
    // The amount is set and not added, so launching twice without accepting still leaves 500, not
    // 1000.
    prefs.setInt(keys::Currency, 500);
}

// Saving keys::Policy is what lets later calls of StartGame pass the panel by. The volumes are
// stored at 1 here, then the same loading sequence runs as for a returning player.
void SoundManager::Accept() {
    ButtonSound();
    OptionalServices::showBanner(runtime());
    SendAnalyticsEvent(runtime(), "PrivacyPolicyAccepted");
    auto& prefs = runtime().prefs();
    prefs.setString(keys::Policy, "yes");
    prefs.setFloat(keys::MusicVol, 1.f);
    prefs.setFloat(keys::SfxVol, 1.f);
    setActive(PolicyPannel, false);
    startSequence(loadScene(kLoadingSeconds));
}

void SoundManager::OpenUrl(std::string Link) {
    ButtonSound();
    runtime().app().openURL(Link);
    SendAnalyticsEvent(runtime(), "PrivacyPolicyLinkClicked");
}

// The loading screen goes up first and the menu load is asked for t seconds later, so t is a
// minimum showing time and not the length of the load.
sk::Sequence SoundManager::loadScene(float t) {
    setActive(LoadingScreen, true);
    co_await sk::wait(t);
    runtime().loadScene(sceneNumber(SceneIndex::Menu));
}

// --- music --------------------------------------------------------------------------------------

void SoundManager::StartBGMusics(const sk::ClipRef& clip) {
    // Replaces whatever the music source was playing. playMusic may hand over a null clip for an
    // unknown name, whereas playMusicByName stops before this call and leaves the current track
    // alone.
    sk::AudioSource* music = Music_source.get();
    if (!music) return;
    music->clip = clip;
    music->play();
}

// With four clips, id 3 gives 3, while 4 and -1 give 0. An empty list gives 0 as well, which is no
// valid index then, so callers test for an empty list first.
int SoundManager::gameplayTrack(int id) const {
    return id >= 0 && id < static_cast<int>(Gameplayclip.size()) ? id : 0;
}

// With three clips and the titles "A" and "", id 0 gives "A", id 1 the name of clip 1 because its
// title is empty, id 2 the name of clip 2 because it has no title, and id 9 falls back to track 0
// and gives "A". No clips, or an unset clip without a title, give an empty string.
std::string SoundManager::gameplayTitle(int id) const {
    if (Gameplayclip.empty()) return {};
    const auto track = static_cast<std::size_t>(gameplayTrack(id));
    if (track < GameplayTitles.size() && !GameplayTitles[track].empty()) return GameplayTitles[track];
    return Gameplayclip[track] ? Gameplayclip[track]->name : std::string();
}

void SoundManager::StartGamePlaySound(int id) {
    if (Gameplayclip.empty()) return;
    StartBGMusics(Gameplayclip[static_cast<std::size_t>(gameplayTrack(id))]);
}

void SoundManager::StopGamePlaySound() {
    if (auto* music = Music_source.get()) music->stop();
}

// The message covers both an unknown name and a known field with no clip set, since clipNamed
// returns null for either.
void SoundManager::playMusicByName(std::string clipField) {
    if (sk::ClipRef clip = clipNamed(clipField)) StartBGMusics(clip);
    else sk::Log::write("SoundManager: no music clip '" + clipField + "'");
}

// --- effects ------------------------------------------------------------------------------------

void SoundManager::sfxplay(const sk::ClipRef& clip) {
    if (auto* sfx = Sfx_source.get()) sfx->playOneShot(clip);
}

void SoundManager::playEffectByName(std::string clipField) {
    if (sk::ClipRef clip = clipNamed(clipField)) sfxplay(clip);
    else sk::Log::write("SoundManager: no effect clip '" + clipField + "'");
}

void SoundManager::ButtonSound() {
    if (auto* button = Button_source.get()) button->playOneShot(button_sound_clip);
}

void SoundManager::OnclickPlay() { sfxplay(playbutton); }
void SoundManager::OnclickBack() { sfxplay(backbutton); }

void SoundManager::countingSound() {
    sk::AudioSource* counter = CounterSource.get();
    if (!counter) return;
    // Set before the sound starts, so that counting is heard while the rest of the audio is
    // paused.
    counter->ignoreListenerPause = true;
    counter->playOneShot(counting);
}

// Clicks and counting run through their own sources and are not cut off here.
void SoundManager::Stopsfx() {
    if (auto* sfx = Sfx_source.get()) sfx->stop();
}

void SoundManager::StartSFXSound() {
    // The braces copy the three references into a temporary list. The music source is left out
    // because StartBGMusics starts it with a clip.
    for (const auto& s : {Sfx_source, Button_source, CounterSource})
        if (auto* source = s.get()) source->play();
}

// One flag pauses the music and the effects together. The button source opts out of it in
// onFirstFrame and the counter source in countingSound.
void SoundManager::Pause() { runtime().audio().listenerPaused = true; }
void SoundManager::Resume() { runtime().audio().listenerPaused = false; }

sk::ClipRef SoundManager::clipNamed(std::string_view field) const {
    // Pairs each name with the address of its field, so a lookup sees the clip set at that moment.
    // A new clip field can be played by name only after it is added here; the Gameplayclip entries
    // are reached by index instead.
    const std::pair<std::string_view, const sk::ClipRef*> catalogue[] = {
        {"MainMenuclip", &MainMenuclip}, {"bgm1", &bgm1},       {"bgm2", &bgm2},
        {"bgm3", &bgm3},                 {"bgm4", &bgm4},       {"button_sound_clip", &button_sound_clip},
        {"checkpoint", &checkpoint},     {"counting", &counting}, {"destruction", &destruction},
        {"backbutton", &backbutton},     {"playbutton", &playbutton}, {"buy", &buy},
        {"bonusadd", &bonusadd}};
    // The match is exact, including upper and lower case: "bgm1" is found, "BGM1" is not.
    for (const auto& [name, clip] : catalogue)
        if (name == field) return *clip;
    return nullptr;
}
