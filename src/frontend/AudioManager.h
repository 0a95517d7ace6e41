#pragma once
// The settings screen: music and effects volume sliders that drive the mixer's exposed
// parameters, and the buttons that choose how the player steers. Every choice is saved and
// applied again whenever a settings component is created.
#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"

#include <string>
#include <vector>
#include <array>
#include <string_view>

// Positions of the three channel groups in AudioManager::audioSettings.
enum class AudioGroups { Music = 0, SFX = 1, btnVol = 2 };
// The names content writes its values with (index = value).
constexpr std::array<std::string_view, 3> enumNames(AudioGroups) { return {"Music", "SFX", "btnVol"}; }

// One slider bound to one exposed mixer parameter (an attenuation in decibels).
struct AudioSetting {
    sk::Ref<sk::Slider> slider;
    std::string exposedParam;

    // Sets the parameter on the current settings component's mixer from a slider value.
    void SetExposedParam(float value) const;
    // 30 x log10 of the value, with the value held in 0..1 and 0 (or no number at all) as
    // silence, so neither NaN nor infinity ever reaches the mixer.
    static float decibelsFor(float value);

    static void describe(sk::Describe<AudioSetting>& d);
};

class AudioManager : public sk::Component {
public:
    static sk::Ref<AudioManager> Instance;

    sk::MixerRef mixer;
    std::vector<AudioSetting> audioSettings; // music, effects, buttons
    std::vector<sk::Ref<sk::Button>> ControlBtn; // one per control mode, position = mode number
    sk::Ref<sk::Slider> SFX, MUSIC;

    void SetMusicVolume(float value);
    void SetSFXVolume(float value);
    void SetbtnVolume(float value);
    void SetMobileController(int index);

    void onCreate() override;
    void onFirstFrame() override;

    static void describe(sk::Describe<AudioManager>& d);

private:
    void apply(AudioGroups group, float value) const;
};
