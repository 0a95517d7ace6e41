#pragma once
// The services that the gameplay flow and the driving play ask of the folders above them: the
// front end's sound manager, the ad controller and the app-analytics handler. Each is a small
// interface here; the class that implements it provides a finder in the game's registry
// (sk::Registry::provideService), and the run hands it out through sk::Runtime::service.
#include <string>
#include <array>
#include <string_view>

// Sounds and music (the front end's sound manager).
class SoundService {
public:
    virtual void buttonClick() = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void playMusic(const std::string& clipField) = 0;   // "bgm1".."bgm4"
    virtual int gameplayTrackCount() const = 0;
    virtual std::string gameplayTrackName(int index) const = 0; // empty past the list
    virtual void playGameplayTrack(int index) = 0;
    virtual void playEffect(const std::string& clipField) = 0;  // "checkpoint"

protected:
    ~SoundService() = default;
};

// Where a banner sits on the screen.
enum class AdAnchor { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
// The names content writes its values with (index = value).
constexpr std::array<std::string_view, 7> enumNames(AdAnchor) { return {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"}; }

// Banners and interstitials (the ad controller).
class AdService {
public:
    virtual void moveBanner(AdAnchor anchor) = 0;
    virtual void hideNativeBanner() = 0;     // hide the second banner, show the normal one
    virtual void acceptPolicy() = 0;         // the policy was accepted: show the standard banner
    virtual void interstitialWithLoading() = 0;

protected:
    ~AdService() = default;
};
// The second finder of AdService: the ad controller made from its template when there is none.
struct AdServiceOnDemand {};

// App events (the app-analytics handler), sent beside the engine's own custom events.
class AppEventSink {
public:
    virtual void sendAppEvent(const std::string& eventName) = 0;

protected:
    ~AppEventSink() = default;
};
