/*
 * Turns the sliders and buttons of the settings screen into live state and saved preferences. The
 * setters apply a choice to the mixer, the app's flags or the touch controls and save it. onCreate
 * publishes Instance and plays the saved volumes and control mode through those same setters;
 * onFirstFrame then connects the sliders. Key bindings go another way: BindKey only starts a
 * capture in sk::Input, and onUpdate later sees the bindings' revision move, saves them and
 * redraws the buttons.
 */
#include "frontend/AudioManager.h"

#include "base/SavedKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/MobileControls.h"

#include <algorithm>
#include <utility>
#include <cmath>

sk::Ref<AudioManager> AudioManager::Instance;

void AudioSetting::describe(sk::Describe<AudioSetting>& d) {
    d.field("slider", &AudioSetting::slider).field("exposedParam", &AudioSetting::exposedParam);
}

// A value of 1 gives 0 dB, 0.5 about -9 dB and 0.1 gives -30 dB. Values above 1 are held at 1, so
// a slider can attenuate but not amplify, and very small values stop at the silence level.
float AudioSetting::decibelsFor(float value) {
    if (!(value > 0.f)) return sk::AudioMixer::kSilenceDecibels; // 0, negative or NaN
    return std::max(30.f * std::log10(std::min(value, 1.f)), sk::AudioMixer::kSilenceDecibels);
}

void AudioSetting::SetExposedParam(float value) const {
    // The mixer belongs to the component, not to this record, so it is reached through Instance.
    // Before an Instance or a mixer is there, the call does nothing.
    AudioManager* settings = AudioManager::Instance.get();
    if (!settings || !settings->mixer) return;
    if (!settings->mixer->setFloat(exposedParam, decibelsFor(value)))
        sk::Log::write("AudioSetting: the mixer has no exposed parameter '" + exposedParam + "'");
}

void AudioManager::describe(sk::Describe<AudioManager>& d) {
    d.staticField("Instance", &AudioManager::Instance)
        .field("mixer", &AudioManager::mixer)
        .field("audioSettings", &AudioManager::audioSettings)
        .field("ControlBtn", &AudioManager::ControlBtn)
        .field("SFX", &AudioManager::SFX)
        .field("MUSIC", &AudioManager::MUSIC)
        .method("SetMusicVolume", &AudioManager::SetMusicVolume)
        .method("SetSFXVolume", &AudioManager::SetSFXVolume)
        .method("SetbtnVolume", &AudioManager::SetbtnVolume)
        .method("SetMobileController", &AudioManager::SetMobileController)
        .field("BindingBtn", &AudioManager::BindingBtn)
        .field("BindingHint", &AudioManager::BindingHint)
        .field("FullScreenBtn", &AudioManager::FullScreenBtn)
        .field("VSyncBtn", &AudioManager::VSyncBtn)
        .field("FpsBtn", &AudioManager::FpsBtn)
        .field("QualityBtn", &AudioManager::QualityBtn)
        .method("BindKey", &AudioManager::BindKey)
        .method("ResetKeyBindings", &AudioManager::ResetKeyBindings)
        .method("SetFullScreen", &AudioManager::SetFullScreen)
        .method("SetVSync", &AudioManager::SetVSync)
        .method("SetFrameCounter", &AudioManager::SetFrameCounter)
        .method("ToggleFullScreen", &AudioManager::ToggleFullScreen)
        .method("ToggleVSync", &AudioManager::ToggleVSync)
        .method("ToggleFrameCounter", &AudioManager::ToggleFrameCounter)
        .method("SetGraphicsQuality", &AudioManager::SetGraphicsQuality);
}

void AudioManager::onCreate() {
    // Must come before the volume calls below: they reach the mixer through Instance, and without
    // it the saved volumes would be stored again but not heard.
    Instance = sk::refTo(this);
    auto& prefs = runtime().prefs();
    const float music = prefs.getFloat(keys::MusicVol);
    const float sfx = prefs.getFloat(keys::SfxVol);
    // The sliders are only moved here; the explicit setter calls below do the applying, so no
    // listener needs to run.
    if (sk::Slider* s = MUSIC.get()) s->setValueWithoutNotify(music);
    if (sk::Slider* s = SFX.get()) s->setValueWithoutNotify(sfx);
    // The mixer, the saved keys and the car's controls agree with what was saved.
    SetMusicVolume(music);
    // This sets the button volume as well, so btnVol follows the saved effects volume from the
    // start.
    SetSFXVolume(sfx);
    SetMobileController(prefs.getInt(keys::ControlType));
    // The desktop settings were read from the store when the run started (the keys, the window's
    // flags); the screen shows them as they are now.
    shownRevision_ = runtime().input().bindings().revision();
    // Without a saved choice this passes -1, automatic, which marks the first quality button and
    // writes nothing.
    SetGraphicsQuality(prefs.hasKey(keys::GraphicsQuality) ? prefs.getInt(keys::GraphicsQuality) : -1);
    showBindings();
    showToggles();
}

namespace {

// Null when the reference is empty or the button has no Text below it; callers skip such a button.
sk::Text* labelOf(const sk::Ref<sk::Button>& button) {
    sk::Button* b = button.get();
    return b ? b->object().getComponentInChildren<sk::Text>(true) : nullptr;
}

constexpr sk::Color kConflict{0.851f, 0.325f, 0.31f, 1.f}; // the look's red
constexpr sk::Color kWaiting{0.953f, 0.604f, 0.118f, 1.f}; // the accent

} // namespace

// Runs three checks in order: give up a wait whose button has gone, save and redraw after the
// bindings changed, then refresh the toggles. Because the cancel comes first, its redraw happens
// in the same update.
void AudioManager::onUpdate() {
    sk::Input& in = runtime().input();
    // A slot waits for its key only while it is on screen: leaving the panel gives up.
    if (in.capturing() && !BindingBtn.empty()) {
        const auto [action, slot] = in.captureSlot();
        // The inverse of the split in BindKey: with four slots per action, action 2 and slot 1
        // give button 9.
        const std::size_t i = static_cast<std::size_t>(action) * sk::KeyBindings::kSlots + static_cast<std::size_t>(slot);
        const sk::Button* b = i < BindingBtn.size() ? BindingBtn[i].get() : nullptr;
        if (!b || !b->isActiveAndEnabled()) in.cancelCapture();
    }
    // Comparing revisions catches a change from whatever source, so neither BindKey nor
    // ResetKeyBindings has to save.
    if (in.bindings().revision() != shownRevision_) {
        // A slot took a key (or the bindings were reset): kept at once.
        runtime().prefs().setString(keys::KeyBindings, in.bindings().save());
        shownRevision_ = in.bindings().revision();
        showBindings();
    } else if (in.capturing() != shownCapturing_) {
        showBindings(); // the wait was given up
    }
    // F11 (or whatever it is bound to) changes the window outside this screen too.
    if (FullScreenBtn) showToggles();
}

// Redraws every binding button and the hint from the input's current state, and records in
// shownCapturing_ what was drawn so that onUpdate can tell when a wait ends without a new binding.
void AudioManager::showBindings() {
    const sk::Input& in = runtime().input();
    const sk::KeyBindings& bindings = in.bindings();
    shownCapturing_ = in.capturing();
    std::string hint;
    for (std::size_t i = 0; i < BindingBtn.size(); ++i) {
        sk::Text* label = labelOf(BindingBtn[i]);
        if (!label) continue;
        const auto action = static_cast<sk::Action>(static_cast<int>(i) / sk::KeyBindings::kSlots);
        const int slot = static_cast<int>(i) % sk::KeyBindings::kSlots;
        // Buttons beyond the last action have no binding to show and keep their content text.
        if (action >= sk::Action::Count) continue;
        const bool waiting = in.capturing() && in.captureSlot() == std::pair(action, slot);
        const auto conflicts = bindings.conflictsOf(action, slot);
        const std::string& input = bindings.input(action, slot);
        label->text = waiting ? "PRESS..." : input.empty() ? "-" : input;
        // Waiting outranks a conflict, so a slot being rebound is not drawn red.
        label->color = waiting ? kWaiting : conflicts.empty() ? sk::Color{1.f} : kConflict;
        // Several slots can be red at once, but the hint has room for one: the first conflict in
        // button order wins.
        if (!conflicts.empty() && hint.empty())
            hint = input + " drives both " + sk::KeyBindings::label(action) + " and " + sk::KeyBindings::label(conflicts.front().first);
    }
    // The prompt replaces a conflict hint found above, as the waiting slot is what the player must
    // act on.
    if (in.capturing())
        hint = std::string("Press a ") + (sk::KeyBindings::isPadSlot(in.captureSlot().second) ? "gamepad button" : "key") +
               " for " + sk::KeyBindings::label(in.captureSlot().first) + " (Escape to keep it)";
    if (sk::Text* t = BindingHint.get()) {
        t->text = hint;
        t->color = in.capturing() || hint.empty() ? sk::Color{1.f} : kConflict;
    }
}

// Reads the app's live flags rather than the store, so a change made elsewhere is shown too.
void AudioManager::showToggles() {
    const auto& app = runtime().app();
    const std::pair<const sk::Ref<sk::Button>*, bool> toggles[] = {
        {&FullScreenBtn, app.fullScreen}, {&VSyncBtn, app.vSync}, {&FpsBtn, app.showFrameCounter}};
    for (const auto& [button, on] : toggles)
        if (sk::Text* label = labelOf(*button)) label->text = on ? "ON" : "OFF";
}

// Splits the button position into action and slot: with four slots, index 5 is action 1, slot 1.
// Positions outside the table are ignored. The redraw shows the wait at once; the key itself
// arrives in a later update.
void AudioManager::BindKey(int index) {
    if (index < 0 || index >= sk::KeyBindings::kActions * sk::KeyBindings::kSlots) return;
    runtime().input().captureInto(static_cast<sk::Action>(index / sk::KeyBindings::kSlots), index % sk::KeyBindings::kSlots);
    showBindings();
}

void AudioManager::ResetKeyBindings() {
    auto& in = runtime().input();
    // Ends a wait first, so that the next key pressed does not land on top of the fresh defaults.
    in.cancelCapture();
    in.bindings().resetToDefaults();
}

// Any number but 0 means on and is saved as 1. The live flag is set before showToggles, which
// reads it back for the label.
void AudioManager::SetFullScreen(int on) {
    runtime().app().fullScreen = on != 0;
    runtime().prefs().setInt(keys::FullScreen, on != 0 ? 1 : 0);
    showToggles();
}

void AudioManager::SetVSync(int on) {
    runtime().app().vSync = on != 0;
    runtime().prefs().setInt(keys::VSync, on != 0 ? 1 : 0);
    showToggles();
}

void AudioManager::SetFrameCounter(int on) {
    runtime().app().showFrameCounter = on != 0;
    runtime().prefs().setInt(keys::ShowFps, on != 0 ? 1 : 0);
    showToggles();
}

// The toggles invert the live flag, not the saved one, so they stay right after the window was
// changed outside this screen.
void AudioManager::ToggleFullScreen() { SetFullScreen(runtime().app().fullScreen ? 0 : 1); }
void AudioManager::ToggleVSync() { SetVSync(runtime().app().vSync ? 0 : 1); }
void AudioManager::ToggleFrameCounter() { SetFrameCounter(runtime().app().showFrameCounter ? 0 : 1); }

void AudioManager::SetGraphicsQuality(int quality) {
    // Anything else reads as automatic, as an absent key does.
    if (quality < -1 || quality > 2) quality = -1;
    // Automatic is what an absent key means, so nothing is written for it until a choice is made.
    auto& prefs = runtime().prefs();
    const bool saved = prefs.hasKey(keys::GraphicsQuality);
    // Writes only a real change. With no key, -1 writes nothing and 2 writes 2; with 2 saved, -1
    // is written, since the player has gone back to automatic.
    if ((saved || quality != -1) && (!saved || prefs.getInt(keys::GraphicsQuality) != quality))
        prefs.setInt(keys::GraphicsQuality, quality);
    for (std::size_t i = 0; i < QualityBtn.size(); ++i)
        if (sk::Button* b = QualityBtn[i].get()) {
            // Button positions run one ahead of the quality: button 0 is -1 and button 3 is 2. The
            // chosen button cannot be pressed again.
            b->interactable = static_cast<int>(i) - 1 != quality;
            b->selected = !b->interactable;
        }
}

void AudioManager::onFirstFrame() {
    // The listeners hold a Ref and look it up on each call instead of capturing this, and do
    // nothing when it comes back empty.
    sk::Ref<AudioManager> self = sk::refTo(this);
    if (sk::Slider* s = MUSIC.get())
        s->addListener([self](float v) {
            if (AudioManager* m = self.get()) m->SetMusicVolume(v);
        });
    if (sk::Slider* s = SFX.get())
        s->addListener([self](float v) {
            if (AudioManager* m = self.get()) m->SetSFXVolume(v);
        });
}

// The group's number is its position in audioSettings, so the list's order matters; a list too
// short leaves that group's volume alone.
void AudioManager::apply(AudioGroups group, float value) const {
    const auto i = static_cast<std::size_t>(group);
    if (i < audioSettings.size()) audioSettings[i].SetExposedParam(value);
}

// The store keeps the raw slider value, not decibels, so onCreate can hand it back to both the
// slider and this method.
void AudioManager::SetMusicVolume(float value) {
    apply(AudioGroups::Music, value);
    runtime().prefs().setFloat(keys::MusicVol, value);
}

void AudioManager::SetSFXVolume(float value) {
    apply(AudioGroups::SFX, value);
    auto& prefs = runtime().prefs();
    prefs.setFloat(keys::SfxVol, value);
    prefs.setFloat(keys::btnVol, value);
    // One slider drives both the effects and the buttons.
    SetbtnVolume(prefs.getFloat(keys::btnVol));
}

void AudioManager::SetbtnVolume(float value) {
    apply(AudioGroups::btnVol, value);
    runtime().prefs().setFloat(keys::btnVol, value);
}

void AudioManager::SetMobileController(int index) {
    // Only a mode within the controls' own range is passed on to them.
    if (index >= sk::MobileControls::TouchScreen && index <= sk::MobileControls::SteeringWheel)
        sk::MobileControls::setControlMode(index);
    for (std::size_t i = 0; i < ControlBtn.size(); ++i)
        if (sk::Button* b = ControlBtn[i].get()) {
            // Position and mode number are the same here, without the offset the quality buttons
            // have: index 2 marks button 2.
            b->interactable = static_cast<int>(i) != index;
            b->selected = !b->interactable; // drawn as the chosen one, not as disabled
        }
    runtime().prefs().setInt(keys::ControlType, index);
}
