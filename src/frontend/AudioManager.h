#pragma once
// The settings screen: music and effects volume sliders that drive the mixer's exposed
// parameters, and the buttons that choose how the player steers. Every choice is saved and
// applied again whenever a settings component is created. On the desktop it also holds the
// settings a PC player expects: the keys and pad inputs of every action (a slot is pressed, then
// the next key or pad input pressed goes there; conflicts are shown), full screen or a window,
// vsync, the frame counter and the graphics quality.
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

    // The desktop settings. BindingBtn holds one button per action and slot (index action x 4 +
    // slot: two keys, then two pad inputs), each showing its input in the Text below it.
    std::vector<sk::Ref<sk::Button>> BindingBtn;
    sk::Ref<sk::Text> BindingHint;                  // what a waiting slot or a conflict means
    sk::Ref<sk::Button> FullScreenBtn, VSyncBtn, FpsBtn; // toggles, their Text says ON or OFF
    std::vector<sk::Ref<sk::Button>> QualityBtn;    // AUTO, LOW, MEDIUM, HIGH

    void BindKey(int index);
    void ResetKeyBindings();
    void SetFullScreen(int on);
    void SetVSync(int on);
    void SetFrameCounter(int on);
    void ToggleFullScreen();
    void ToggleVSync();
    void ToggleFrameCounter();
    void SetGraphicsQuality(int quality); // -1 auto, 0 low, 1 medium, 2 high

    void SetMusicVolume(float value);
    void SetSFXVolume(float value);
    void SetbtnVolume(float value);
    void SetMobileController(int index);

    void onCreate() override;
    void onFirstFrame() override;
    void onUpdate() override;

    static void describe(sk::Describe<AudioManager>& d);

private:
    void apply(AudioGroups group, float value) const;
    void showBindings();
    void showToggles();
    std::uint32_t shownRevision_ = 0;
    bool shownCapturing_ = false;
};
