#pragma once
// The gameplay controller: one per gameplay scene. It prepares the scene, spawns the chosen
// vehicle, plays the first-launch loading screen and the two area cutscenes, runs challenge
// events with their countdown, completes, fails and pays them, and answers the buttons for
// pause, retry, next event and leaving.
//
// A controller of named steps in three files: GameManager.cpp (registration, start-up, the car,
// the cutscene), GameManagerEvents.cpp (briefings, starts, the running event's steps, completion,
// failure and payout) and GameManagerPanels.cpp (pause, retry, next event, leaving, resets and
// the other buttons). The event being played, its countdown, target and payout, is a
// RunningEvent of its own; the four event kinds share one path each for briefing, start,
// checkpoints and completion, and what differs between them is the mode catalogue's data
// (ModeCatalogue.h). The two area cutscenes are one sequence with two configurations.
#include "gameplay/LevelRecords.h"
#include "gameplay/ModeCatalogue.h"
#include "gameplay/RunningEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"

#include <glm/glm.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sk {
class CarController;
class Rigidbody;
} // namespace sk

class GameManager : public sk::Component {
public:
    // Scene objects and widgets set in the scene file.
    sk::Ref<sk::SceneObject> City, Offroad, Airport, skydome, CompleteEnviornment, LoadingCutScene;
    sk::Ref<sk::SceneObject> FreeModedata, ChallengeModeData;
    std::vector<driftlevels> _driftlevels;
    std::vector<parkinglevels> _parkinglevels;
    std::vector<destructionlevels> _destructionlevels;
    std::vector<checkpointslevels> _checkpointslevels;
    static sk::Ref<GameManager> instance;
    std::vector<sk::TemplateRef> PlayerVehicles;
    sk::Ref<sk::SceneObject> CurrentPlayer;
    sk::Ref<sk::CarController> ActiveCarPlayer;
    sk::Ref<sk::SceneObject> LevelStartCheckpoints, Fader, CompletePanel, CompleteMessage, FailPanel, FailMessage;
    sk::Ref<sk::SceneObject> PausePanel, loading, Dashboard, Controls, StartRace, WatchVideoPopup, watchvideoanim;
    sk::Ref<sk::SceneObject> Watchvideobutton, StartLoading, Timer, checkpoint, Offroadmessage, AirportMessage, HandPng;
    sk::Ref<sk::Text> timer, checkpointtxt, cash, TotalCash, StartLoadingText;
    sk::Ref<sk::SceneObject> DriftPopUp;
    sk::Ref<sk::Slider> driftslider;
    sk::Ref<sk::Text> rewardDr, drimxval, musicText;
    sk::Ref<sk::SceneObject> ParkingPopUp;
    sk::Ref<sk::Text> rewardpk;
    sk::Ref<sk::SceneObject> DestructionPopUp;
    sk::Ref<sk::Text> rewardDs, mxvalue, currentval;
    sk::Ref<sk::Slider> Destructionslider;
    sk::Ref<sk::SceneObject> CheckpointPopup;
    sk::Ref<sk::Text> rewardck;
    // The briefing popups' goal texts (what to do, and the time allowed).
    sk::Ref<sk::Text> goalDr, goalpk, goalDs, goalck;
    static bool chkdone, driftdone, destructiondone;
    sk::Ref<sk::SceneObject> PlayerSpawnPos, ResetPosition;
    sk::Ref<sk::SceneObject> CarCamera, cutscenecam1, cutscenecam2, cutscenecam3;
    sk::Ref<sk::SceneObject> Ocutscenecam1, Ocutscenecam2, Ocutscenecam3;
    std::vector<sk::Ref<sk::SceneObject>> musicHighlighters;

    // The controller's own state. Registered so scenarios can read it (the running event's
    // fields under their own names: `GameManager.timeRemaining`); only the controller writes it.
    RunningEvent event;
    std::string chosenMode; // the kind a card of the mode screen chose; cleared when an event starts
    bool handbrake = false; // the handbrake button is held
    int bgSourceID = 0;     // track chosen by the music buttons, from 0 in every scene

    // Engine hooks.
    void onCreate() override;
    void onFirstFrame() override;
    void onUpdate() override;

    // Cutscenes (the player vehicle's cutscene zones).
    void startcutscene();
    void Ostartcutscene();

    // Briefings and starts: one entry per kind, each calling the shared path with its kind.
    void showBriefing(const ModeInfo& kind, bool val);
    void DriftInfoloader(bool val);
    void ParkingInfoloader(bool val);
    void DestructionInfoloader(bool val);
    void CheckpointsInfoloader(bool val);
    void StartDrifting();
    void StartParking();
    void Startdestruction();
    void StartCheckpoints();

    // Running event.
    void checkpointinfo();
    void AddDestructionPoints();
    void MinusDestructionPoints();
    void startTimer(float maxtime, bool isstart);
    void DisplayTime(float timeToDisplay);

    // End of an event and rewards.
    void EventComplete();
    void ScoreCounter();
    void WatchvideoInfo(bool val);
    void checkpointreward_video();
    void _2xreward();

    // Buttons.
    void pause();
    void resume();
    void home();
    void RestartScene();
    void NextEvent();
    void Restart();
    void leave();
    void ResetPlayer();
    void ResetEnviornment();
    void AllPannelOff();
    // The dashboard's total-cash text := the saved "Cash"; called after every payment (bonus
    // cash, pickups, payout). While the payout counts up, the count-up owns the text and ends on
    // the saved balance.
    void showSavedCash();
    void _drag(bool press);
    void Handbrakedrag(bool press);
    void ChangeMusic(int id);
    void ClickButtonSound();

    // The briefing zone of a kind, while the zones are shown; null otherwise.
    sk::SceneObject* briefingZone(const ModeInfo& kind) const;
    // The briefing zone of every kind, in the order of ModeCatalogue::kinds, in one look at the
    // zones: each as briefingZone gives it.
    std::array<sk::SceneObject*, std::tuple_size_v<decltype(ModeCatalogue::kinds)>> briefingZones() const;

    // Linear drag of the car for a driving button: strong while it runs straight, light while
    // it steers or when nothing is held.
    static float dragFor(bool press, bool handbrakeHeld, float steerInput);

    static void describe(sk::Describe<GameManager>& d);

    // One area cutscene: the area it shows, its message, its three cameras and how long each
    // one holds the view.
    struct Cutscene {
        sk::Ref<sk::SceneObject> GameManager::*area;
        sk::Ref<sk::SceneObject> GameManager::*message;
        std::array<sk::Ref<sk::SceneObject> GameManager::*, 3> cameras;
        std::array<float, 3> holds;
    };
    static const Cutscene airportCutscene, offroadCutscene;

private:
    // Timed sequences.
    sk::Sequence startloadingwait();
    sk::Sequence cutscenewait(const Cutscene* shots);
    sk::Sequence eventstartwait(const ModeInfo* kind);
    sk::Sequence EventCompleteWait();
    sk::Sequence ScoreCounterDelay();
    sk::Sequence EventFailedsWait();
    sk::Sequence Sceneloadwait(int sceneindex);

    // Steps shared by the four kinds.
    void showTutorialOnce();
    void startEvent(const ModeInfo& kind);
    void startFirstStep(const ModeInfo& kind);
    void startSecondStep();
    void startThirdStep(const ModeInfo& kind);
    void runStartStep(const ModeInfo& kind, const LevelView& level, StartStep step);
    void startByMode();
    bool objectiveMet(const ModeInfo& kind) const;
    void spawnPlayer();
    void openChosenEvent();
    void freezeCar();
    void releaseCar();
    void startEngine();
    void stopEngine();
    void holdCarForPause();
    void releaseCarFromPause();
    // The car's motion when a pause froze it, given back on resume.
    struct PausedMotion {
        glm::vec3 velocity{0.f};
        glm::vec3 angularVelocity{0.f};
    };
    std::optional<PausedMotion> pausedMotion_;
    sk::Rigidbody* carBody() const;
    sk::CarController* activePlayerVehicle() const;
    void putPlayerAt(const sk::Ref<sk::SceneObject>& pose, bool alsoResetPosition);
    sk::SceneObject* courseSetOf(const std::string& kindMode, int level) const;
    void deactivateCourseSet(int level);
    void hideEventDisplays();
    void playCutscene(const Cutscene& shots);
    void showTotals();
    void eventTimedOut();
    std::string modeNumberName(const char* prefix, int level) const;
    int savedLevel(const char* key) const;
};
