// The gameplay controller's buttons: pause and resume, home, retry, next event and leaving an
// event, the car's reset and drag buttons, and the music buttons.
#include "gameplay/GameManager.h"

#include "gameplay/AdPopEnabler.h"
#include "base/Analytics.h"
#include "gameplay/ModeCatalogue.h"
#include "base/OptionalServices.h"
#include "base/SavedKeys.h"
#include "base/SceneIndex.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

// Callers choose the level number: most pass currentLevel, NextEvent() passes one less. The mode
// part is read from the saved preferences at call time, so a name must be built before anything
// rewrites that key.
std::string GameManager::modeNumberName(const char* prefix, int level) const {
    // "Mode" holds text; its integer read is what the names carry.
    return AnalyticsName(prefix, runtime().prefs().getInt(keys::Mode), level);
}

void GameManager::pause() {
    SendAnalyticsEvent(runtime(), modeNumberName("Pause", event.currentLevel));
    event.timerIsRunning = false;
    holdCarForPause();
    if (OptionalServices::buttonSound(runtime())) OptionalServices::pauseAudio(runtime());
    setActive(PausePanel, true);
}

void GameManager::resume() {
    if (runtime().prefs().getString(keys::Mode) != ModeCatalogue::None) event.timerIsRunning = true;
    if (OptionalServices::buttonSound(runtime())) OptionalServices::resumeAudio(runtime());
    setActive(PausePanel, false);
    AllPannelOff();
    releaseCarFromPause();
}

// A pause never changes the run: the car stands frozen while the game is paused and moves on
// as it was, at the same speed and turning the same way.
void GameManager::holdCarForPause() {
    stopEngine();
    sk::Rigidbody* rb = carBody();
    if (!rb) return;
    if (!rb->isKinematic) {
        pausedMotion_ = PausedMotion{rb->velocity, rb->angularVelocity};
    } else if (!(PausePanel && PausePanel->activeSelf())) {
        // A car frozen already (a briefing's hold, a parking spot) has no motion to keep; a
        // second pause while paused keeps the first one's.
        pausedMotion_.reset();
    }
    rb->isKinematic = true;
}

void GameManager::releaseCarFromPause() {
    if (sk::Rigidbody* rb = carBody()) {
        rb->isKinematic = false;
        if (pausedMotion_) {
            rb->velocity = pausedMotion_->velocity;
            rb->angularVelocity = pausedMotion_->angularVelocity;
        }
    }
    pausedMotion_.reset();
    startEngine();
}

void GameManager::home() {
    if (OptionalServices::buttonSound(runtime())) OptionalServices::resumeAudio(runtime());
    startSequence(Sceneloadwait(sceneNumber(SceneIndex::Menu)));
    AllPannelOff();
}

sk::Sequence GameManager::Sceneloadwait(int sceneindex) {
    setActive(loading, true);
    setActive(PausePanel, false);
    // The loading display stays up for these 3.5 seconds before the scene is replaced. The index
    // is a by-value parameter, so the suspended sequence keeps its own copy.
    co_await sk::wait(3.5f);
    runtime().loadScene(sceneindex);
}

void GameManager::RestartScene() {
    // The menu is never silent because the game was paused when the player left it.
    OptionalServices::resumeAudio(runtime());
    runtime().loadScene(sceneNumber(SceneIndex::Menu));
    OptionalServices::hideBannerNative(runtime());
}

void GameManager::NextEvent() {
    AllPannelOff();
    SendAnalyticsEvent(runtime(), modeNumberName("Next", event.currentLevel - 1));
    OptionalServices::buttonSound(runtime());
    ResetEnviornment();
    setActive(Controls, true);
    putPlayerAt(PlayerSpawnPos, false);
    if (!event.mode.empty()) {
        setActive(CompletePanel, false);
        deactivateCourseSet(event.currentLevel);
        startByMode();
    }
    if (auto* rb = carBody()) rb->isKinematic = false;
    startEngine();
    hideEventDisplays();
}

void GameManager::Restart() {
    SendAnalyticsEvent(runtime(), modeNumberName("Retry", event.currentLevel));
    OptionalServices::buttonSound(runtime());
    setActive(Controls, true);
    AllPannelOff();
    ResetEnviornment();
    if (auto* rb = carBody()) rb->isKinematic = false;
    startEngine();
    startByMode();
    // The last try's time, count and bars would otherwise show through the new try's start
    // display; its third step shows them again, fresh, as after NEXT.
    hideEventDisplays();
}

void GameManager::leave() {
    SendAnalyticsEvent(runtime(), modeNumberName("Leave", event.currentLevel));
    if (auto* rb = carBody()) rb->isKinematic = false;
    // The free-cash countdown runs on from where the event stopped it.
    AdPopEnabler::WatchVideotimerIsRunning = true;
    startEngine();
    if (OptionalServices::buttonSound(runtime())) {
        const int clip = runtime().prefs().getInt(keys::ClipID);
        setText(musicText, OptionalServices::gameplayClipName(runtime(), clip));
        OptionalServices::playGameplayClip(runtime(), clip);
    }
    ResetEnviornment();
    setActive(Controls, true);
    deactivateCourseSet(event.currentLevel);
    runtime().prefs().setString(keys::Mode, ModeCatalogue::None);
    hideEventDisplays();
    if (auto* rb = carBody()) rb->isKinematic = false;
    startEngine();
    startTimer(500.f, false);
    setActive(FailPanel, false);
    setActive(FailMessage, false);
    setActive(CompletePanel, false);
    setActive(Dashboard, true);
    setActive(LevelStartCheckpoints, true);
    putPlayerAt(PlayerSpawnPos, true);
}

// The vehicle package's active player vehicle.
sk::CarController* GameManager::activePlayerVehicle() const { return sk::VehicleSceneManager::player(); }

void GameManager::ResetPlayer() {
    OptionalServices::buttonSound(runtime());
    putPlayerAt(ResetPosition, false);
    sk::CarController* active = activePlayerVehicle();
    // The car starts again from rest at the reset pose, never at the speed it had.
    if (const sk::SceneObject* pose = ResetPosition.get(); active && pose)
        active->teleport(pose->position(), pose->rotation());
    pausedMotion_.reset();
    sk::Rigidbody* rb = active ? active->rigidbody() : nullptr;
    if (rb && rb->isKinematic) {
        setActive(HandPng, false);
        active->StartEngine();
        rb->isKinematic = false;
    }
}

// Makes the city the one active area of the three, whichever the last event used.
void GameManager::ResetEnviornment() {
    setActive(City, true);
    setActive(Offroad, false);
    setActive(Airport, false);
}

// Touches displays only. The timer, the audio and the car's body keep their state, so callers such
// as resume() restore those themselves.
void GameManager::AllPannelOff() {
    setActive(PausePanel, false);
    setActive(FailPanel, false);
    setActive(FailMessage, false); // a failure message never stays over the next drive
    setActive(CompletePanel, false);
}

float GameManager::dragFor(bool press, bool handbrakeHeld, float steerInput) {
    if (!press && !handbrakeHeld) return 0.01f;
    // High drag applies only while steering is strictly between -0.1 and 0.1. With the button
    // pressed, a steer input of 0.05 gives 0.5, while 0.1 or -0.3 gives 0.01.
    return (steerInput >= 0.1f || steerInput <= -0.1f) ? 0.01f : 0.5f;
}

void GameManager::_drag(bool press) {
    sk::CarController* car = ActiveCarPlayer.get();
    sk::Rigidbody* rb = carBody();
    if (!car || !rb) return;
    // The remembered handbrake counts too: letting go of this button while the handbrake is held
    // and the wheel is straight keeps the drag at 0.5.
    rb->drag = dragFor(press, handbrake, car->steerInput);
}

void GameManager::Handbrakedrag(bool press) {
    // Stored even when there is no body, because _drag() reads it later. The drag set here ignores
    // steering until _drag() next works it out.
    handbrake = press;
    if (auto* rb = carBody()) rb->drag = press ? 0.5f : 0.01f;
}

void GameManager::ChangeMusic(int id) {
    // Choosing a track needs the sound manager; without one the buttons do nothing.
    const int count = OptionalServices::gameplayClipCount(runtime());
    if (!OptionalServices::soundManagerPresent(runtime()) || count <= 0) return;
    if (id != 0) {
        bgSourceID += 1;
        if (bgSourceID >= count) bgSourceID = 0;
    } else {
        bgSourceID -= 1;
        if (bgSourceID < 0) bgSourceID = count - 1;
    }
    for (const auto& h : musicHighlighters) setActive(h, false);
    if (id >= 0 && id < static_cast<int>(musicHighlighters.size()))
        setActive(musicHighlighters[static_cast<std::size_t>(id)], true);
    runtime().prefs().setInt(keys::ClipID, bgSourceID);
    const int clip = runtime().prefs().getInt(keys::ClipID);
    setText(musicText, OptionalServices::gameplayClipName(runtime(), clip));
    OptionalServices::playGameplayClip(runtime(), clip);
}

void GameManager::ClickButtonSound() { OptionalServices::buttonSound(runtime()); }
