#include "frontend/AudioManager.h"

#include "base/SavedKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/MobileControls.h"

#include <algorithm>
#include <cmath>

sk::Ref<AudioManager> AudioManager::Instance;

void AudioSetting::describe(sk::Describe<AudioSetting>& d) {
    d.field("slider", &AudioSetting::slider).field("exposedParam", &AudioSetting::exposedParam);
}

float AudioSetting::decibelsFor(float value) {
    if (!(value > 0.f)) return sk::AudioMixer::kSilenceDecibels; // 0, negative or NaN
    return std::max(30.f * std::log10(std::min(value, 1.f)), sk::AudioMixer::kSilenceDecibels);
}

void AudioSetting::SetExposedParam(float value) const {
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
        .method("SetMobileController", &AudioManager::SetMobileController);
}

void AudioManager::onCreate() {
    Instance = sk::refTo(this);
    auto& prefs = runtime().prefs();
    const float music = prefs.getFloat(keys::MusicVol);
    const float sfx = prefs.getFloat(keys::SfxVol);
    if (sk::Slider* s = MUSIC.get()) s->setValueWithoutNotify(music);
    if (sk::Slider* s = SFX.get()) s->setValueWithoutNotify(sfx);
    // The mixer, the saved keys and the car's controls agree with what was saved.
    SetMusicVolume(music);
    SetSFXVolume(sfx);
    SetMobileController(prefs.getInt(keys::ControlType));
}

void AudioManager::onFirstFrame() {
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

void AudioManager::apply(AudioGroups group, float value) const {
    const auto i = static_cast<std::size_t>(group);
    if (i < audioSettings.size()) audioSettings[i].SetExposedParam(value);
}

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
    if (index >= sk::MobileControls::TouchScreen && index <= sk::MobileControls::SteeringWheel)
        sk::MobileControls::setControlMode(index);
    for (std::size_t i = 0; i < ControlBtn.size(); ++i)
        if (sk::Button* b = ControlBtn[i].get()) b->interactable = static_cast<int>(i) != index;
    runtime().prefs().setInt(keys::ControlType, index);
}
