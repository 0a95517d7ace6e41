#include "gameplay/GameManager.h"

#include "ads/AdPopEnabler.h"
#include "frontend/Analytics.h"
#include "gameplay/BriefingText.h"
#include "gameplay/ModeCatalogue.h"
#include "gameplay/OptionalServices.h"
#include "gameplay/SavedKeys.h"
#include "gameplay/checkpointhandler.h"
#include "play/DriftPointController.h"
#include "play/destructionobject.h"
#include "platform/core/Log.h"
#include "platform/core/Saturate.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/tween/Tween.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

sk::Ref<GameManager> GameManager::instance;
bool GameManager::chkdone = false;
bool GameManager::driftdone = false;
bool GameManager::destructiondone = false;

namespace {

sk::SceneObject* parentOf(const sk::Component* c) { return c ? c->object().parent() : nullptr; }

// A float as the game shows it: whole numbers without decimals, otherwise the shortest form.
// Always in plain digits for the figures the game shows (money, targets, points): a shortest
// form alone would write 100000 as "1e+05".
std::string floatText(float v) {
    char buf[128];
    const auto format = std::fabs(v) < 1e15f ? std::chars_format::fixed : std::chars_format::general;
    auto r = std::to_chars(buf, buf + sizeof buf, v, format);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

// "Cash" after adding the whole part of `amount`, held within the saved integer's range: a
// balance near the top (a hand-edited store) or a huge reward never wraps round to debt.
int cashPlus(int cash, float amount) {
    const double sum = static_cast<double>(cash) + std::trunc(static_cast<double>(amount));
    if (std::isnan(sum)) return cash;
    return static_cast<int>(std::clamp(sum, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// A reward as whole cash (its whole part, never below zero).
int wholeCash(float reward) { return std::max(0, sk::saturatingCast<int>(reward)); }

// Cash figures add up within the saved integer's range.
int addCash(int a, long long b) { return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX)); }

const sk::Color kWhite{1.f, 1.f, 1.f, 1.f};
const sk::Color kRed{1.f, 0.f, 0.f, 1.f};

// The points of destructionobject.instance (the destructible created last); 0 while there is none.
float destructionObjectPoints() {
    const destructionobject* o = destructionobject::instance.get();
    return o ? o->points : 0.f;
}

// Enables or disables the animator on an object, when it has one.
void setAnimator(const sk::Ref<sk::SceneObject>& o, bool on) {
    if (auto* obj = o.get())
        if (sk::Component* animator = obj->getComponentByClass("Animator")) animator->setEnabled(on);
}

const ModeInfo& kDrift = ModeCatalogue::kinds[0];
const ModeInfo& kParking = ModeCatalogue::kinds[1];
const ModeInfo& kDestruction = ModeCatalogue::kinds[2];
const ModeInfo& kCheckpoint = ModeCatalogue::kinds[3];

} // namespace

void GameManager::describe(sk::Describe<GameManager>& d) {
    d.field("City", &GameManager::City)
        .field("Offroad", &GameManager::Offroad)
        .field("Airport", &GameManager::Airport)
        .field("skydome", &GameManager::skydome)
        .field("CompleteEnviornment", &GameManager::CompleteEnviornment)
        .field("LoadingCutScene", &GameManager::LoadingCutScene)
        .field("FreeModedata", &GameManager::FreeModedata)
        .field("ChallengeModeData", &GameManager::ChallengeModeData)
        .field("_driftlevels", &GameManager::_driftlevels)
        .field("_parkinglevels", &GameManager::_parkinglevels)
        .field("_destructionlevels", &GameManager::_destructionlevels)
        .field("_checkpointslevels", &GameManager::_checkpointslevels)
        .staticField("instance", &GameManager::instance)
        .field("PlayerVehicles", &GameManager::PlayerVehicles)
        .field("CurrentPlayer", &GameManager::CurrentPlayer)
        .field("ActiveCarPlayer", &GameManager::ActiveCarPlayer)
        .field("LevelStartCheckpoints", &GameManager::LevelStartCheckpoints)
        .field("Fader", &GameManager::Fader)
        .field("CompletePanel", &GameManager::CompletePanel)
        .field("CompleteMessage", &GameManager::CompleteMessage)
        .field("FailPanel", &GameManager::FailPanel)
        .field("FailMessage", &GameManager::FailMessage)
        .field("PausePanel", &GameManager::PausePanel)
        .field("loading", &GameManager::loading)
        .field("Dashboard", &GameManager::Dashboard)
        .field("Controls", &GameManager::Controls)
        .field("StartRace", &GameManager::StartRace)
        .field("WatchVideoPopup", &GameManager::WatchVideoPopup)
        .field("watchvideoanim", &GameManager::watchvideoanim)
        .field("Watchvideobutton", &GameManager::Watchvideobutton)
        .field("StartLoading", &GameManager::StartLoading)
        .field("Timer", &GameManager::Timer)
        .field("checkpoint", &GameManager::checkpoint)
        .field("Offroadmessage", &GameManager::Offroadmessage)
        .field("AirportMessage", &GameManager::AirportMessage)
        .field("HandPng", &GameManager::HandPng)
        .field("timer", &GameManager::timer)
        .field("checkpointtxt", &GameManager::checkpointtxt)
        .field("cash", &GameManager::cash)
        .field("TotalCash", &GameManager::TotalCash)
        .field("StartLoadingText", &GameManager::StartLoadingText)
        .field("isfail", &GameManager::isfail)
        .field("Iscomplete", &GameManager::Iscomplete)
        .field("DriftPopUp", &GameManager::DriftPopUp)
        .field("driftslider", &GameManager::driftslider)
        .field("rewardDr", &GameManager::rewardDr)
        .field("drimxval", &GameManager::drimxval)
        .field("musicText", &GameManager::musicText)
        .field("ParkingPopUp", &GameManager::ParkingPopUp)
        .field("rewardpk", &GameManager::rewardpk)
        .field("DestructionPopUp", &GameManager::DestructionPopUp)
        .field("rewardDs", &GameManager::rewardDs)
        .field("mxvalue", &GameManager::mxvalue)
        .field("currentval", &GameManager::currentval)
        .field("Destructionslider", &GameManager::Destructionslider)
        .field("CheckpointPopup", &GameManager::CheckpointPopup)
        .field("rewardck", &GameManager::rewardck)
        .field("goalDr", &GameManager::goalDr)
        .field("goalpk", &GameManager::goalpk)
        .field("goalDs", &GameManager::goalDs)
        .field("goalck", &GameManager::goalck)
        .staticField("chkdone", &GameManager::chkdone)
        .staticField("driftdone", &GameManager::driftdone)
        .staticField("destructiondone", &GameManager::destructiondone)
        .field("mode", &GameManager::mode)
        .field("currnetchk", &GameManager::currnetchk)
        .field("currentLevel", &GameManager::currentLevel)
        .field("timerIsRunning", &GameManager::timerIsRunning)
        .field("timeRemaining", &GameManager::timeRemaining)
        .field("PlayerSpawnPos", &GameManager::PlayerSpawnPos)
        .field("ResetPosition", &GameManager::ResetPosition)
        .field("CarCamera", &GameManager::CarCamera)
        .field("cutscenecam1", &GameManager::cutscenecam1)
        .field("cutscenecam2", &GameManager::cutscenecam2)
        .field("cutscenecam3", &GameManager::cutscenecam3)
        .field("Ocutscenecam1", &GameManager::Ocutscenecam1)
        .field("Ocutscenecam2", &GameManager::Ocutscenecam2)
        .field("Ocutscenecam3", &GameManager::Ocutscenecam3)
        .field("handbrake", &GameManager::handbrake)
        .field("bgSourceID", &GameManager::bgSourceID)
        .field("musicHighlighters", &GameManager::musicHighlighters)
        .field("points", &GameManager::points)
        .field("Totalreward", &GameManager::Totalreward)
        .field("currentcoins", &GameManager::currentcoins)
        .field("totalcash", &GameManager::totalcash)
        .method("startcutscene", &GameManager::startcutscene)
        .method("Ostartcutscene", &GameManager::Ostartcutscene)
        .method("DriftInfoloader", &GameManager::DriftInfoloader)
        .method("ParkingInfoloader", &GameManager::ParkingInfoloader)
        .method("DestructionInfoloader", &GameManager::DestructionInfoloader)
        .method("CheckpointsInfoloader", &GameManager::CheckpointsInfoloader)
        .method("StartDrifting", &GameManager::StartDrifting)
        .method("StartParking", &GameManager::StartParking)
        .method("Startdestruction", &GameManager::Startdestruction)
        .method("StartCheckpoints", &GameManager::StartCheckpoints)
        .method("checkpointinfo", &GameManager::checkpointinfo)
        .method("AddDestructionPoints", &GameManager::AddDestructionPoints)
        .method("MinusDestructionPoints", &GameManager::MinusDestructionPoints)
        .method("DisplayTime", &GameManager::DisplayTime)
        .method("EventComplete", &GameManager::EventComplete)
        .method("ScoreCounter", &GameManager::ScoreCounter)
        .method("WatchvideoInfo", &GameManager::WatchvideoInfo)
        .method("checkpointreward_video", &GameManager::checkpointreward_video)
        .method("_2xreward", &GameManager::_2xreward)
        .method("pause", &GameManager::pause)
        .method("resume", &GameManager::resume)
        .method("home", &GameManager::home)
        .method("RestartScene", &GameManager::RestartScene)
        .method("NextEvent", &GameManager::NextEvent)
        .method("Restart", &GameManager::Restart)
        .method("leave", &GameManager::leave)
        .method("ResetPlayer", &GameManager::ResetPlayer)
        .method("ResetEnviornment", &GameManager::ResetEnviornment)
        .method("AllPannelOff", &GameManager::AllPannelOff)
        .method("_drag", &GameManager::_drag)
        .method("Handbrakedrag", &GameManager::Handbrakedrag)
        .method("ChangeMusic", &GameManager::ChangeMusic)
        .method("ClickButtonSound", &GameManager::ClickButtonSound);
}

// --- start-up -----------------------------------------------------------------------------------

void GameManager::onCreate() {
    instance = sk::refTo(this);
    setActive(CompleteEnviornment, true);
    setActive(Airport, true);
    setActive(Offroad, true);
    chkdone = false;
    driftdone = false;
    destructiondone = false;
    timerIsRunning = false;
    Iscomplete = false;
}

void GameManager::onFirstFrame() {
    runtime().prefs().setString(keys::Mode, ModeCatalogue::None);
    startSequence(startloadingwait());
    OptionalServices::bannerToTopLeft(runtime());
}

sk::Sequence GameManager::startloadingwait() {
    auto& prefs = runtime().prefs();
    if (!prefs.hasKey(keys::StartLoading)) {
        // The first drive of an installation: twelve seconds of loading screen.
        prefs.setInt(keys::StartLoading, 1);
        setActive(StartLoading, true);
        setActive(LoadingCutScene, true);
        co_await sk::waitRealtime(4.f);
        setText(StartLoadingText, "initializing Resources...");
        co_await sk::waitRealtime(4.f);
        setText(StartLoadingText, "loading Assets...");
        co_await sk::waitRealtime(4.f);
    }
    setActive(LoadingCutScene, false);
    setActive(CarCamera, true);
    setActive(StartLoading, false);
    if (OptionalServices::resumeAudio()) {
        const int clip = runtime().prefs().getInt(keys::ClipID);
        setText(musicText, OptionalServices::gameplayClipName(clip));
        OptionalServices::playGameplayClip(clip);
    }
    const int freemode = runtime().prefs().getInt(keys::Freemode);
    if (freemode == 1) {
        setActive(FreeModedata, true);
        setActive(ChallengeModeData, false);
    } else if (freemode == 2) {
        setActive(FreeModedata, false);
        setActive(ChallengeModeData, true);
    }
    setActive(Airport, false);
    setActive(Offroad, false);
    setText(TotalCash, std::to_string(runtime().prefs().getInt(keys::Cash)));
    spawnPlayer();
    OptionalServices::hideBannerNative();
}

void GameManager::spawnPlayer() {
    if (PlayerVehicles.empty()) {
        sk::Log::write("GameManager: no player vehicles in the scene; nothing to drive");
        return;
    }
    int selected = runtime().prefs().getInt(keys::SelectedPlayer);
    if (selected < 0 || selected >= static_cast<int>(PlayerVehicles.size()) || !PlayerVehicles[selected]) {
        // A saved choice from another version or a damaged store: drive the first car instead.
        sk::Log::write("GameManager: saved SelectedPlayer " + std::to_string(selected) + " is not one of the " +
                       std::to_string(PlayerVehicles.size()) + " vehicles; spawning vehicle 0");
        selected = 0;
        if (!PlayerVehicles[0]) return;
    }
    sk::SceneObject* copy =
        object().scene()->instantiate(*PlayerVehicles[selected], object().position(), object().rotation());
    if (!copy) return;
    CurrentPlayer = sk::refTo(copy);
    ActiveCarPlayer = copy->getRef<sk::CarController>();
    startEngine();
}

// --- the car ------------------------------------------------------------------------------------

sk::Rigidbody* GameManager::carBody() const {
    sk::CarController* car = ActiveCarPlayer.get();
    return car ? car->rigidbody() : nullptr;
}

void GameManager::startEngine() {
    if (auto* car = ActiveCarPlayer.get()) car->StartEngine();
}
void GameManager::stopEngine() {
    if (auto* car = ActiveCarPlayer.get()) car->StopEngine();
}
void GameManager::freezeCar() {
    stopEngine();
    if (auto* rb = carBody()) rb->isKinematic = true;
}
void GameManager::releaseCar() {
    startEngine();
    if (auto* rb = carBody()) rb->isKinematic = false;
}

void GameManager::putPlayerAt(const sk::Ref<sk::SceneObject>& pose, bool alsoResetPosition) {
    sk::SceneObject* p = pose.get();
    if (!p) return;
    const glm::vec3 pos = p->position();
    const glm::quat rot = p->rotation();
    if (auto* player = CurrentPlayer.get()) player->setPose(pos, rot);
    if (alsoResetPosition)
        if (auto* reset = ResetPosition.get()) reset->setPose(pos, rot);
}

// --- cutscenes ----------------------------------------------------------------------------------

void GameManager::startcutscene() {
    freezeCar();
    setActive(Airport, true);
    setActive(Controls, false);
    setActive(AirportMessage, true);
    if (timerIsRunning) timerIsRunning = false;
    startSequence(camshiftingwait());
}

sk::Sequence GameManager::camshiftingwait() {
    setActive(CarCamera, false);
    setActive(cutscenecam1, true);
    co_await sk::wait(1.9f);
    setActive(cutscenecam1, false);
    setActive(cutscenecam2, true);
    co_await sk::wait(2.f);
    setActive(cutscenecam2, false);
    setActive(cutscenecam3, true);
    co_await sk::wait(2.f);
    setActive(cutscenecam3, false);
    setActive(CarCamera, true);
    setActive(Controls, true);
    setActive(AirportMessage, false);
    releaseCar();
    if (!timerIsRunning && runtime().prefs().getString(keys::Mode) != ModeCatalogue::None) timerIsRunning = true;
}

void GameManager::Ostartcutscene() {
    freezeCar();
    setActive(Controls, false);
    setActive(Offroad, true);
    setActive(Offroadmessage, true);
    if (timerIsRunning) timerIsRunning = false;
    startSequence(Ocamshiftingwait());
}

sk::Sequence GameManager::Ocamshiftingwait() {
    setActive(CarCamera, false);
    setActive(Ocutscenecam1, true);
    co_await sk::wait(2.f);
    setActive(Ocutscenecam1, false);
    setActive(Ocutscenecam2, true);
    co_await sk::wait(2.5f);
    setActive(Ocutscenecam2, false);
    setActive(Ocutscenecam3, true);
    co_await sk::wait(2.5f);
    setActive(Ocutscenecam3, false);
    setActive(CarCamera, true);
    releaseCar();
    setActive(Controls, true);
    setActive(Offroadmessage, false);
    if (!timerIsRunning && runtime().prefs().getString(keys::Mode) != ModeCatalogue::None) timerIsRunning = true;
}

// --- levels ---------------------------------------------------------------------------------------

namespace {
template <class Entry>
const Entry* entryAt(const std::vector<Entry>& list, int level) {
    if (level < 0 || level >= static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<std::size_t>(level)];
}
template <class Entry>
auto recordAt(const std::vector<Entry>& list, int level) -> decltype(list[0].leveldata.get()) {
    const Entry* e = entryAt(list, level);
    return e ? e->leveldata.get() : nullptr;
}
// The reward of a level, 0 when the list has no such level.
template <class Entry>
float rewardAt(const std::vector<Entry>& list, int level) {
    const auto* r = recordAt(list, level);
    return r ? r->Reward : 0.f;
}
template <class Entry>
sk::SceneObject* courseSetAt(const std::vector<Entry>& list, int level) {
    const Entry* e = entryAt(list, level);
    return e ? e->Checkpoints.get() : nullptr;
}
} // namespace

int GameManager::savedLevel(const char* key) const { return LevelIndex::read(runtime().prefs(), key); }

sk::SceneObject* GameManager::courseSetOf(const std::string& kind, int level) const {
    if (kind == kDrift.mode) return courseSetAt(_driftlevels, level);
    if (kind == kParking.mode) return courseSetAt(_parkinglevels, level);
    if (kind == kDestruction.mode) return courseSetAt(_destructionlevels, level);
    if (kind == kCheckpoint.mode) return courseSetAt(_checkpointslevels, level);
    return nullptr;
}

// --- briefings ------------------------------------------------------------------------------------

void GameManager::showTutorialOnce() {
    auto& prefs = runtime().prefs();
    if (prefs.hasKey(keys::Tutorial)) return;
    // The first briefing of an installation: show the hand and hold the car until the event
    // starts or the player resets it.
    prefs.setInt(keys::Tutorial, 1);
    setActive(HandPng, true);
    freezeCar();
}

void GameManager::DriftInfoloader(bool val) {
    currentLevel = savedLevel(keys::CurrentDriftLevel);
    setActive(DriftPopUp, val);
    const float reward = rewardAt(_driftlevels, currentLevel);
    setText(rewardDr, floatText(reward));
    setText(goalDr, BriefingText::drift(recordAt(_driftlevels, currentLevel)));
    Totalreward = reward;
    showTutorialOnce();
}

void GameManager::ParkingInfoloader(bool val) {
    currentLevel = savedLevel(keys::CurrentParkingLevel);
    setActive(ParkingPopUp, val);
    const float reward = rewardAt(_parkinglevels, currentLevel);
    setText(rewardpk, floatText(reward));
    setText(goalpk, BriefingText::parking(recordAt(_parkinglevels, currentLevel)));
    Totalreward = reward;
    showTutorialOnce();
}

void GameManager::DestructionInfoloader(bool val) {
    currentLevel = savedLevel(keys::CurrentDestructionLevel);
    setActive(DestructionPopUp, val);
    const float reward = rewardAt(_destructionlevels, currentLevel);
    setText(rewardDs, floatText(reward));
    setText(goalDs, BriefingText::destruction(recordAt(_destructionlevels, currentLevel)));
    Totalreward = reward;
    showTutorialOnce();
}

void GameManager::CheckpointsInfoloader(bool val) {
    currentLevel = savedLevel(keys::CurrentCheckpointLevel);
    sk::Log::write("Checkpoint level " + std::to_string(currentLevel));
    setActive(CheckpointPopup, val);
    const float reward = rewardAt(_checkpointslevels, currentLevel);
    if (val) setText(rewardck, floatText(reward));
    if (val) setText(goalck, BriefingText::checkpoints(recordAt(_checkpointslevels, currentLevel)));
    Totalreward = reward;
    showTutorialOnce();
}

// --- starting an event ----------------------------------------------------------------------------

void GameManager::beforeStart(const ModeInfo& kind) {
    if (OptionalServices::soundManagerPresent()) {
        setText(musicText, kind.musicLabel);
        OptionalServices::playMusicClip(kind.musicClip);
    }
}

void GameManager::afterStartSteps() {
    // Starting an event stops the free-cash popup countdown wherever it stands.
    AdPopEnabler::WatchVideotimerIsRunning = false;
    setActive(HandPng, false);
    setActive(Fader, true);
}

void GameManager::StartDrifting() {
    beforeStart(kDrift);
    if (DriftPointController* drift = DriftPointController::Instance.get()) drift->totalDriftPoints = 0.f;
    afterStartSteps();
    startSequence(driftwait());
}

void GameManager::StartParking() {
    beforeStart(kParking);
    afterStartSteps();
    startSequence(parkingwait());
}

void GameManager::Startdestruction() {
    beforeStart(kDestruction);
    // The level the event will play (a damaged key is clamped there too), so its area comes with it.
    const int level = savedLevel(keys::CurrentDestructionLevel);
    if (level == 2) setActive(Airport, true);
    if (level == 4) setActive(Offroad, true);
    afterStartSteps();
    startSequence(Destructionwait());
}

void GameManager::StartCheckpoints() {
    beforeStart(kCheckpoint);
    afterStartSteps();
    startSequence(checkpointwait());
}

void GameManager::startFirstStep(const ModeInfo& kind, const sk::Ref<sk::SceneObject>& popup) {
    auto& prefs = runtime().prefs();
    prefs.setString(keys::Mode, kind.mode);
    mode = prefs.getString(keys::Mode);
    sk::Log::write("Mode " + mode);
    currentLevel = savedLevel(kind.levelKey);
    SendAnalyticsEvent(runtime(), AnalyticsName(kind.startEvent, currentLevel));
    setActive(Controls, false);
    if (sk::SceneObject* set = courseSetOf(mode, currentLevel))
        if (auto* handler = set->getComponent<checkpointhandler>()) putPlayerAt(handler->StartPos, true);
    setActive(LevelStartCheckpoints, false);
    setActive(popup, false);
}

void GameManager::startSecondStep() {
    freezeCar();
    setActive(StartRace, true);
}

void GameManager::startThirdStep() {
    setActive(Controls, true);
    releaseCar();
}

sk::Sequence GameManager::driftwait() {
    startFirstStep(kDrift, DriftPopUp);
    co_await sk::wait(1.75f);
    startSecondStep();
    co_await sk::wait(6.f);
    startThirdStep();
    if (const LevelDrifting* r = recordAt(_driftlevels, currentLevel)) {
        Totalreward = r->Reward;
        setActive(courseSetAt(_driftlevels, currentLevel), true);
        setActive(parentOf(driftslider.get()), true);
        if (auto* slider = driftslider.get()) {
            slider->maxValue = r->TotalDriftPoints;
            slider->setValue(0.f);
        }
        setText(drimxval, floatText(r->TotalDriftPoints));
        isfail = false;
        setActive(checkpoint, true);
        checkpointinfo();
        startTimer(r->Duration, true);
    }
    setActive(Dashboard, false);
}

sk::Sequence GameManager::parkingwait() {
    startFirstStep(kParking, ParkingPopUp);
    co_await sk::wait(1.75f);
    startSecondStep();
    co_await sk::wait(6.f);
    startThirdStep();
    if (const LevelParking* r = recordAt(_parkinglevels, currentLevel)) {
        Totalreward = r->Reward;
        setActive(courseSetAt(_parkinglevels, currentLevel), true);
        isfail = false;
        startTimer(r->Duration, true);
        checkpointinfo();
    }
    setActive(Dashboard, false);
}

sk::Sequence GameManager::Destructionwait() {
    startFirstStep(kDestruction, DestructionPopUp);
    sk::Log::write("Destruction level " + std::to_string(currentLevel));
    co_await sk::wait(1.75f);
    startSecondStep();
    co_await sk::wait(6.f);
    startThirdStep();
    if (const DestructionCheckpoint* r = recordAt(_destructionlevels, currentLevel)) {
        isfail = false;
        Totalreward = r->Reward;
        setActive(parentOf(Destructionslider.get()), true);
        points = 0.f;
        setText(currentval, "0");
        if (auto* slider = Destructionslider.get()) {
            slider->setValue(0.f);
            slider->maxValue = r->Obstacles;
        }
        setText(mxvalue, floatText(r->Obstacles));
        setActive(courseSetAt(_destructionlevels, currentLevel), true);
        startTimer(r->Duration, true);
    }
    setActive(Dashboard, false);
}

sk::Sequence GameManager::checkpointwait() {
    startFirstStep(kCheckpoint, CheckpointPopup);
    co_await sk::wait(1.75f);
    startSecondStep();
    co_await sk::wait(6.f);
    startThirdStep();
    if (const LevelCheckpoint* r = recordAt(_checkpointslevels, currentLevel)) {
        isfail = false;
        Totalreward = r->Reward;
        setActive(courseSetAt(_checkpointslevels, currentLevel), true);
        startTimer(r->Duration, true);
        setActive(checkpoint, true);
    }
    setActive(Dashboard, false);
}

// --- the running event ----------------------------------------------------------------------------

namespace {
void armCheckpoint(int index) {
    checkpointhandler* set = checkpointhandler::instance.get();
    if (!set) return;
    if (index < 0 || index >= static_cast<int>(set->checkpoints.size())) {
        sk::Log::write("GameManager: checkpoint " + std::to_string(index) + " is past the end of the course set's chain");
        return;
    }
    setActive(set->checkpoints[static_cast<std::size_t>(index)], true);
}
} // namespace

void GameManager::checkpointinfo() {
    if (mode.empty()) return;
    if (mode == kCheckpoint.mode || mode == kDrift.mode) {
        float total = 0.f;
        if (mode == kCheckpoint.mode) {
            if (auto* r = recordAt(_checkpointslevels, currentLevel)) total = r->Totalcheckpoint;
        } else if (auto* r = recordAt(_driftlevels, currentLevel)) {
            total = r->Checkpoint;
        }
        if (static_cast<float>(currnetchk) == total) {
            sk::Log::write("chk done");
            chkdone = true;
            EventComplete();
        } else {
            armCheckpoint(currnetchk);
        }
        char buf[96];
        std::snprintf(buf, sizeof buf, "%02d / <color=white>%02d</color>", currnetchk, sk::saturatingRound<int>(total));
        setText(checkpointtxt, buf);
    } else if (mode == kParking.mode) {
        checkpointhandler* set = checkpointhandler::instance.get();
        if (!set) return;
        const int n = static_cast<int>(set->checkpoints.size());
        if (currnetchk < n) {
            armCheckpoint(currnetchk);
        } else if (currnetchk == n) {
            sk::Log::write("chk done");
            chkdone = true;
            EventComplete();
        }
    }
}

void GameManager::AddDestructionPoints() {
    const float a = destructionObjectPoints();
    points += a;
    if (points > 0.f) {
        if (auto* slider = Destructionslider.get()) slider->setValue(slider->value() + a);
        if (auto* t = currentval.get()) t->color = kWhite;
    }
    setText(currentval, floatText(points));
    const auto* r = recordAt(_destructionlevels, currentLevel);
    if (r && points >= r->Obstacles) {
        destructiondone = true;
        EventComplete();
    }
}

void GameManager::MinusDestructionPoints() {
    const float a = destructionObjectPoints();
    points -= a;
    setText(currentval, floatText(points));
    if (auto* t = currentval.get()) t->color = kRed;
    if (points >= 0.f) {
        if (auto* slider = Destructionslider.get()) slider->setValue(slider->value() - a);
        if (auto* t = currentval.get()) t->color = kWhite;
    }
}

void GameManager::startTimer(float maxtime, bool isstart) {
    setActive(Timer, isstart);
    timeRemaining = maxtime;
    timerIsRunning = isstart;
}

std::string GameManager::countdownText(float timeToDisplay) {
    // One second ahead, so the last second reads 00:01 rather than 00:00.
    const double u = static_cast<double>(timeToDisplay) + 1.0;
    const double minutes = std::floor(u / 60.0);
    const double seconds = std::floor(std::fmod(u, 60.0));
    // Rounded down, never up: 0.9996 of a second must not read as 1000.
    const double thousandths = std::floor(std::fmod(u, 1.0) * 1000.0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02.0f:%02.0f:%03.0f", minutes, seconds, thousandths);
    return buf;
}

void GameManager::DisplayTime(float timeToDisplay) { setText(timer, countdownText(timeToDisplay)); }

void GameManager::onUpdate() {
    if (!timerIsRunning) return;
    if (timeRemaining > 0.f) {
        timeRemaining -= time().deltaTime;
        DisplayTime(timeRemaining);
    } else {
        timerIsRunning = false;
        timeRemaining = 0.f;
        if (!isfail) {
            isfail = true;
            startSequence(EventFailedsWait());
        }
    }
}

// --- completion, failure and payout -----------------------------------------------------------------

void GameManager::EventComplete() {
    // A failed event is never paid: once the time has run out, reaching the last objective in
    // the half second before the car freezes does nothing.
    if (isfail || Iscomplete) return;
    const ModeInfo* kind = nullptr;
    if (mode == kCheckpoint.mode && chkdone) {
        chkdone = false;
        kind = &kCheckpoint;
    } else if (mode == kDrift.mode && chkdone && driftdone) {
        chkdone = false;
        driftdone = false;
        kind = &kDrift;
    } else if (mode == kParking.mode) {
        chkdone = false;
        kind = &kParking;
    } else if (mode == kDestruction.mode && destructiondone) {
        destructiondone = false;
        kind = &kDestruction;
    }
    if (!kind) return;
    Iscomplete = true;
    startTimer(5000.f, false);
    SendAnalyticsEvent(runtime(), AnalyticsName(kind->completionEvent, currentLevel));
    startSequence(EventCompleteWait());
    const int next = LevelIndex::advance(runtime().prefs(), kind->levelKey);
    if (kind == &kCheckpoint) sk::Log::write("Checkpoint level key " + std::to_string(next));
}

sk::Sequence GameManager::EventCompleteWait() {
    currnetchk = 0;
    setActive(CompleteMessage, true);
    setActive(Dashboard, false);
    setActive(Controls, false);
    co_await sk::wait(2.f);
    setActive(CompleteMessage, false);
    setActive(CompletePanel, true);
    co_await sk::wait(0.5f);
    if (auto* rb = carBody()) rb->isKinematic = true;
    stopEngine();
    Iscomplete = false;
    ScoreCounter();
}

void GameManager::ScoreCounter() {
    auto& prefs = runtime().prefs();
    currentcoins = 0;
    rewardDoubled_ = false; // a new payout may be doubled once
    totalcash = prefs.getInt(keys::Cash);
    // The money is stored now, before any animation.
    prefs.setInt(keys::Cash, cashPlus(prefs.getInt(keys::Cash), Totalreward));
    startSequence(ScoreCounterDelay());
}

void GameManager::showTotals() {
    // The shown total never passes the saved balance, so the count-up ends on the real cash
    // whatever the reward's step size.
    totalcash = std::min(totalcash, runtime().prefs().getInt(keys::Cash));
    setText(cash, std::to_string(currentcoins));
    setText(TotalCash, std::to_string(totalcash));
}

sk::Sequence GameManager::ScoreCounterDelay() {
    sk::SceneObject* box = parentOf(cash.get());
    if (box) sk::tween::scaleTo(*box, 2.f, 4.f);
    // Held for the count-up's life: a sequence stopped half-way (its object switched off)
    // hands the text back as well.
    struct CountUp {
        sk::Ref<GameManager> gm;
        explicit CountUp(GameManager* g) : gm(sk::refTo(g)) { g->countingUp_ = true; }
        ~CountUp() {
            if (GameManager* g = gm.get()) g->countingUp_ = false;
        }
        CountUp(const CountUp&) = delete;
        CountUp& operator=(const CountUp&) = delete;
    };
    std::optional<CountUp> counting(std::in_place, this);
    // Whole cash, as saved: a float would show 2147483647 as 2147483648.
    while (currentcoins < wholeCash(Totalreward)) {
        co_await sk::waitRealtime(0.01f);
        currentcoins = addCash(currentcoins, 20);
        totalcash = addCash(totalcash, 20);
        currentcoins = std::clamp(currentcoins, 0, wholeCash(Totalreward));
        showTotals();
    }
    counting.reset();
    showSavedCash();
    if (box) setActive(box->child(1), true);
    co_await sk::waitRealtime(0.25f);
    if (box) sk::tween::rewind(*box);
    setActive(Watchvideobutton, true);
}

void GameManager::_2xreward() {
    // One doubling per payout: the button goes once its reward is granted.
    if (rewardDoubled_) return;
    rewardDoubled_ = true;
    setActive(Watchvideobutton, false);
    auto& prefs = runtime().prefs();
    prefs.setInt(keys::Cash, cashPlus(prefs.getInt(keys::Cash), Totalreward));
    currentcoins = addCash(currentcoins, wholeCash(Totalreward));
    totalcash = addCash(totalcash, wholeCash(Totalreward));
    showTotals();
}

void GameManager::checkpointreward_video() {
    auto& prefs = runtime().prefs();
    prefs.setInt(keys::Cash, cashPlus(prefs.getInt(keys::Cash), 500.f));
}

void GameManager::WatchvideoInfo(bool val) {
    if (val) {
        setActive(WatchVideoPopup, true);
        setAnimator(watchvideoanim, true);
        setText(rewardck, "500");
    } else {
        setActive(WatchVideoPopup, false);
        AdPopEnabler::WatchVideotimerIsRunning = true;
        AdPopEnabler::WatchVideotimeRemaining = 120.f;
        setAnimator(watchvideoanim, false);
    }
}

sk::Sequence GameManager::EventFailedsWait() {
    currnetchk = 0;
    setActive(FailMessage, true);
    setActive(Dashboard, false);
    setActive(Controls, false);
    setActive(FailPanel, true);
    co_await sk::wait(0.5f);
    if (auto* rb = carBody()) rb->isKinematic = true;
    stopEngine();
    Iscomplete = false;
}

// --- pause, restart, next event and leaving ---------------------------------------------------------

std::string GameManager::modeNumberName(const char* prefix, int level) const {
    // "Mode" holds text; its integer read is what the names carry.
    return AnalyticsName(prefix, runtime().prefs().getInt(keys::Mode), level);
}

void GameManager::pause() {
    SendAnalyticsEvent(runtime(), modeNumberName("Pause", currentLevel));
    timerIsRunning = false;
    if (auto* rb = carBody()) rb->isKinematic = true;
    stopEngine();
    if (OptionalServices::buttonSound()) OptionalServices::pauseAudio();
    setActive(PausePanel, true);
}

void GameManager::resume() {
    if (runtime().prefs().getString(keys::Mode) != ModeCatalogue::None) timerIsRunning = true;
    if (OptionalServices::buttonSound()) OptionalServices::resumeAudio();
    setActive(PausePanel, false);
    AllPannelOff();
    if (auto* rb = carBody()) rb->isKinematic = false;
    startEngine();
}

void GameManager::home() {
    if (OptionalServices::buttonSound()) OptionalServices::resumeAudio();
    startSequence(Sceneloadwait(1));
    AllPannelOff();
}

sk::Sequence GameManager::Sceneloadwait(int sceneindex) {
    setActive(loading, true);
    setActive(PausePanel, false);
    co_await sk::wait(3.5f);
    runtime().loadScene(sceneindex);
}

void GameManager::RestartScene() {
    // The menu is never silent because the game was paused when the player left it.
    OptionalServices::resumeAudio();
    runtime().loadScene(1);
    OptionalServices::hideBannerNative();
}

void GameManager::startByMode() {
    if (mode == kDrift.mode) StartDrifting();
    else if (mode == kParking.mode) StartParking();
    else if (mode == kDestruction.mode) Startdestruction();
    else if (mode == kCheckpoint.mode) StartCheckpoints();
}

void GameManager::deactivateCourseSet(int level) {
    setActive(courseSetOf(mode, level), false);
    if (mode == kDestruction.mode)
        if (checkpointhandler* set = checkpointhandler::instance.get())
            if (sk::SceneObject* spawned = set->DestObj.get()) spawned->scene()->destroy(spawned);
}

void GameManager::hideEventDisplays() {
    setActive(parentOf(driftslider.get()), false);
    setActive(Timer, false);
    setActive(checkpoint, false);
    setActive(parentOf(Destructionslider.get()), false);
}

void GameManager::NextEvent() {
    AllPannelOff();
    SendAnalyticsEvent(runtime(), modeNumberName("Next", currentLevel - 1));
    OptionalServices::buttonSound();
    ResetEnviornment();
    setActive(Controls, true);
    putPlayerAt(PlayerSpawnPos, false);
    if (!mode.empty()) {
        setActive(CompletePanel, false);
        deactivateCourseSet(currentLevel);
        startByMode();
    }
    if (auto* rb = carBody()) rb->isKinematic = false;
    startEngine();
    hideEventDisplays();
}

void GameManager::Restart() {
    SendAnalyticsEvent(runtime(), modeNumberName("Retry", currentLevel));
    OptionalServices::buttonSound();
    setActive(Controls, true);
    AllPannelOff();
    ResetEnviornment();
    if (auto* rb = carBody()) rb->isKinematic = false;
    startEngine();
    startByMode();
}

void GameManager::leave() {
    SendAnalyticsEvent(runtime(), modeNumberName("Leave", currentLevel));
    if (auto* rb = carBody()) rb->isKinematic = false;
    // The free-cash countdown runs on from where the event stopped it.
    AdPopEnabler::WatchVideotimerIsRunning = true;
    startEngine();
    if (OptionalServices::buttonSound()) {
        const int clip = runtime().prefs().getInt(keys::ClipID);
        setText(musicText, OptionalServices::gameplayClipName(clip));
        OptionalServices::playGameplayClip(clip);
    }
    ResetEnviornment();
    setActive(Controls, true);
    deactivateCourseSet(currentLevel);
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
    OptionalServices::buttonSound();
    putPlayerAt(ResetPosition, false);
    sk::CarController* active = activePlayerVehicle();
    sk::Rigidbody* rb = active ? active->rigidbody() : nullptr;
    if (rb && rb->isKinematic) {
        setActive(HandPng, false);
        active->StartEngine();
        rb->isKinematic = false;
    }
}

void GameManager::ResetEnviornment() {
    setActive(City, true);
    setActive(Offroad, false);
    setActive(Airport, false);
}

void GameManager::showSavedCash() {
    if (!countingUp_) setText(TotalCash, std::to_string(runtime().prefs().getInt(keys::Cash)));
}

void GameManager::AllPannelOff() {
    setActive(PausePanel, false);
    setActive(FailPanel, false);
    setActive(FailMessage, false); // a failure message never stays over the next drive
    setActive(CompletePanel, false);
}

float GameManager::dragFor(bool press, bool handbrakeHeld, float steerInput) {
    if (!press && !handbrakeHeld) return 0.01f;
    return (steerInput >= 0.1f || steerInput <= -0.1f) ? 0.01f : 0.5f;
}

void GameManager::_drag(bool press) {
    sk::CarController* car = ActiveCarPlayer.get();
    sk::Rigidbody* rb = carBody();
    if (!car || !rb) return;
    rb->drag = dragFor(press, handbrake, car->steerInput);
}

void GameManager::Handbrakedrag(bool press) {
    handbrake = press;
    if (auto* rb = carBody()) rb->drag = press ? 0.5f : 0.01f;
}

void GameManager::ChangeMusic(int id) {
    // Choosing a track needs the sound manager; without one the buttons do nothing.
    const int count = OptionalServices::gameplayClipCount();
    if (!OptionalServices::soundManagerPresent() || count <= 0) return;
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
    setText(musicText, OptionalServices::gameplayClipName(clip));
    OptionalServices::playGameplayClip(clip);
}

void GameManager::ClickButtonSound() { OptionalServices::buttonSound(); }
