#pragma once
// The sound manager: the one component that lives for the whole run. It sits in the start-up
// scene, runs the start-up sequence (splash, first-launch privacy policy, loading screen, the
// menu load), then survives every scene load and plays all music and sound: one music source,
// one effects source for one-shots, one button source for interface clicks (it ignores the
// audio pause) and one counter source. It also pauses and resumes all game audio.
#include "base/GameServices.h"
#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

#include <string>
#include <string_view>
#include <vector>

class SoundManager : public sk::Component, public SoundService {
public:
    // SoundService: what the gameplay flow asks of the sound manager.
    void buttonClick() override { ButtonSound(); }
    void pauseAll() override { Pause(); }
    void resumeAll() override { Resume(); }
    void playMusic(const std::string& clipField) override { StartBGMusics(clipNamed(clipField)); }
    int gameplayTrackCount() const override { return static_cast<int>(Gameplayclip.size()); }
    std::string gameplayTrackName(int index) const override { return gameplayTitle(index); }
    void playGameplayTrack(int index) override { StartGamePlaySound(index); }
    void playEffect(const std::string& clipField) override { sfxplay(clipNamed(clipField)); }

    static sk::Ref<SoundManager> Instance;

    sk::Ref<sk::AudioSource> Music_source, CounterSource, Sfx_source, Button_source;
    sk::ClipRef MainMenuclip, bgm1, bgm2, bgm3, bgm4;
    std::vector<sk::ClipRef> Gameplayclip;
    // The titles the music buttons of the gameplay scene show, one per entry of Gameplayclip
    // (a missing title shows the clip's name).
    std::vector<std::string> GameplayTitles;
    sk::ClipRef button_sound_clip, checkpoint, counting, destruction, backbutton, playbutton, buy, bonusadd;
    sk::Ref<sk::SceneObject> LoadingScreen, PolicyPannel, SplashScreen;
    // The mixer group that interface-animation sounds play through.
    std::string Output;

    static bool SpecialScreentoopen; // the next menu entry opens its special screen, once
    static bool showoffernow;        // the next offer panel may show an offer

    // Music.
    void StartBGMusics(const sk::ClipRef& clip);
    void StartGamePlaySound(int id);
    void StopGamePlaySound();
    // Effects and clicks.
    void sfxplay(const sk::ClipRef& clip);
    void ButtonSound();
    void OnclickPlay();
    void OnclickBack();
    void countingSound();
    void Stopsfx();
    void StartSFXSound();
    // The global audio pause.
    void Pause();
    void Resume();
    // Start-up.
    void StartGame();
    void Accept();
    void OpenUrl(std::string Link);

    // A clip of the catalogue by its field name ("bgm1", "checkpoint", ...); null when unknown.
    sk::ClipRef clipNamed(std::string_view field) const;
    // The gameplay playlist entry that plays for `id`: an id outside the list plays track 0.
    int gameplayTrack(int id) const;
    std::string gameplayTitle(int id) const;

    void onCreate() override;
    void onFirstFrame() override;

    static void describe(sk::Describe<SoundManager>& d);

private:
    void beginStartup(); // the splash, and StartGame after it
    sk::Sequence loadScene(float t);
    // Content binds clips by name: {"method": "sfxplay", "arg": "checkpoint"} plays that field's clip.
    void playMusicByName(std::string clipField);
    void playEffectByName(std::string clipField);
};
