// The gameplay controller's registration, its start-up (the first-launch loading screen, the
// content group, the spawned car), the car's freeze and release, and the two area cutscenes.
#include "gameplay/GameManager.h"

#include "gameplay/ModeCatalogue.h"
#include "base/ChosenEvent.h"
#include "base/OptionalServices.h"
#include "base/SavedKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/CarController.h"

#include <string>

// Points to the controller created last; AdPopEnabler reaches the popup through it and copes with
// an empty reference.
sk::Ref<GameManager> GameManager::instance;

namespace {
// How high over the ground a car is put down: it settles on its wheels from there.
constexpr float kSpawnClearance = 0.6f;
} // namespace
// These three flags are static and keep their values across scene loads, so onCreate has to reset
// them.
bool GameManager::chkdone = false;
bool GameManager::driftdone = false;
bool GameManager::destructiondone = false;

namespace {

// The scene's objects, widgets and level lists, as content sets them.
void describeScene(sk::Describe<GameManager>& d) {
    // The entries with two member pointers reach into the nested event: "isfail" is registered as
    // if it were the controller's own field, although it lives in RunningEvent. A field moved into
    // or out of event needs its entry changed here, while the name can stay.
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
        .field("isfail", &GameManager::event, &RunningEvent::isfail)
        .field("Iscomplete", &GameManager::event, &RunningEvent::Iscomplete)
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
        .field("goalck", &GameManager::goalck);
}

// The controller's state and its cameras, in the order content and scenarios know them.
void describeState(sk::Describe<GameManager>& d) {
    // The progress flags are registered as static fields and the running event's values through
    // the nested event, so both appear under plain names. The spelling of a name such as
    // "currnetchk" is part of what callers look up.
    d.staticField("chkdone", &GameManager::chkdone)
        .staticField("driftdone", &GameManager::driftdone)
        .staticField("destructiondone", &GameManager::destructiondone)
        .field("mode", &GameManager::event, &RunningEvent::mode)
        .field("currnetchk", &GameManager::event, &RunningEvent::currnetchk)
        .field("currentLevel", &GameManager::event, &RunningEvent::currentLevel)
        .field("timerIsRunning", &GameManager::event, &RunningEvent::timerIsRunning)
        .field("timeRemaining", &GameManager::event, &RunningEvent::timeRemaining)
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
        .field("chosenMode", &GameManager::chosenMode)
        .field("bgSourceID", &GameManager::bgSourceID)
        .field("musicHighlighters", &GameManager::musicHighlighters)
        .field("points", &GameManager::event, &RunningEvent::points)
        .field("Totalreward", &GameManager::event, &RunningEvent::Totalreward)
        .field("currentcoins", &GameManager::event, &RunningEvent::currentcoins)
        .field("totalcash", &GameManager::event, &RunningEvent::totalcash);
}

// The methods that buttons, zones and scenarios call.
void describeMethods(sk::Describe<GameManager>& d) {
    // The string is what a caller by name uses, so renaming a C++ method does not change it, and
    // changing the string breaks the callers that use it.
    d.method("startcutscene", &GameManager::startcutscene)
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

} // namespace

// The order of these calls is the order of registration: scene, state, methods.
void GameManager::describe(sk::Describe<GameManager>& d) {
    describeScene(d);
    describeState(d);
    describeMethods(d);
}

// --- start-up -----------------------------------------------------------------------------------

void GameManager::onCreate() {
    // Set at creation and not on the first frame, so other components can find the controller from
    // their own first frame on. It is replaced without a check, so a newly loaded scene's
    // controller takes over from the previous one.
    instance = sk::refTo(this);
    setActive(CompleteEnviornment, true);
    // Both areas stay on until startloadingwait switches them off, which on a first drive is after
    // its twelve seconds of waiting.
    setActive(Airport, true);
    setActive(Offroad, true);
    // Without this, goals reached in an earlier scene would still count as reached in the first
    // event of this one.
    chkdone = false;
    driftdone = false;
    destructiondone = false;
    event.timerIsRunning = false;
    event.Iscomplete = false;
}

void GameManager::onFirstFrame() {
    // Every drive begins outside an event, whatever mode the last one left saved. cutscenewait
    // reads this value to decide whether a countdown should run.
    runtime().prefs().setString(keys::Mode, ModeCatalogue::None);
    // The rest of the start-up runs in this sequence, so the car may not exist yet when
    // onFirstFrame returns.
    startSequence(startloadingwait());
    OptionalServices::bannerToTopLeft(runtime());
}

// When the key is already saved, no wait is reached and the body runs through without pausing. On
// a first drive everything below the if block, the car included, comes twelve seconds later.
sk::Sequence GameManager::startloadingwait() {
    auto& prefs = runtime().prefs();
    // The key is stored before the first wait, so a player who leaves during the loading screen
    // does not sit through it again on the next drive.
    if (!prefs.hasKey(keys::StartLoading)) {
        // The first drive of an installation: twelve seconds of loading screen.
        prefs.setInt(keys::StartLoading, 1);
        setActive(StartLoading, true);
        setActive(LoadingCutScene, true);
        // The text changes after 4 and after 8 seconds, and the screen goes after 12.
        co_await sk::waitRealtime(4.f);
        setText(StartLoadingText, "initializing Resources...");
        co_await sk::waitRealtime(4.f);
        setText(StartLoadingText, "loading Assets...");
        co_await sk::waitRealtime(4.f);
    }
    setActive(LoadingCutScene, false);
    setActive(CarCamera, true);
    setActive(StartLoading, false);
    // The saved track is titled and started only when this call returns true; otherwise the music
    // text stays as the scene has it.
    if (OptionalServices::resumeAudio(runtime())) {
        const int clip = runtime().prefs().getInt(keys::ClipID);
        setText(musicText, OptionalServices::gameplayClipName(runtime(), clip));
        OptionalServices::playGameplayClip(runtime(), clip);
    }
    // Any value other than 1 or 2 leaves both groups as the scene set them. The choice is made
    // before openChosenEvent, since that accepts only zones that are active in the hierarchy.
    const int freemode = runtime().prefs().getInt(keys::Freemode);
    if (freemode == 1) {
        setActive(FreeModedata, true);
        setActive(ChallengeModeData, false);
    } else if (freemode == 2) {
        setActive(FreeModedata, false);
        setActive(ChallengeModeData, true);
    }
    // From here on an area is hidden until something shows it, as playCutscene does for its own.
    setActive(Airport, false);
    setActive(Offroad, false);
    setText(TotalCash, std::to_string(runtime().prefs().getInt(keys::Cash)));
    // Must come before openChosenEvent, which moves the car made here and gives up when there is
    // none.
    spawnPlayer();
    openChosenEvent();
    OptionalServices::hideBannerNative(runtime());
}

// A challenge card of the mode screen: the drive opens in that kind's briefing zone, at rest, so
// its briefing shows the current level at once.
void GameManager::openChosenEvent() {
    // An empty answer is the usual case of a drive begun without a chosen event: the car stays
    // where it was spawned.
    const std::string chosen = ChosenEvent::take();
    if (chosen.empty()) return;
    const ModeInfo* kind = ModeCatalogue::find(chosen);
    if (!kind) {
        sk::Log::write("GameManager: no event kind \"" + chosen + "\" to open; the drive starts as usual");
        return;
    }
    // Stored before the zone is looked up, so the choice is kept even when the car cannot be moved
    // there.
    chosenMode = kind->mode;
    sk::SceneObject* zone = briefingZone(*kind);
    sk::CarController* car = ActiveCarPlayer.get();
    // Both are needed: the zone gives the place, the car is what gets moved. If either is missing,
    // the car stays at its spawn point.
    if (!zone || !car) {
        sk::Log::write(std::string("GameManager: the ") + kind->mode + " briefing zone is not shown; the drive starts as usual");
        return;
    }
    // On the ground under the zone, as high over it as a spawn, facing the zone's way.
    glm::vec3 at = zone->position();
    // The ray starts 20 above the zone and is 60 long, so it finds ground down to 40 below the
    // zone. For a zone at height 10 it runs from 30 to -30; ground at 4 puts the car at 4.6. The
    // car's own object is passed along so that the ray does not stop on it. Without a hit the
    // zone's own height is used.
    sk::RaycastHit ground;
    if (sk::PhysicsWorld::of(runtime()).raycast(at + glm::vec3(0.f, 20.f, 0.f), glm::vec3(0.f, -1.f, 0.f), 60.f,
                                                &ground, &car->object()))
        at.y = ground.point.y + kSpawnClearance;
    car->teleport(at, zone->rotation());
}

// Looks at the direct children of LevelStartCheckpoints and returns the first one that carries the
// kind's tag and is shown. A missing or hidden parent, or no such child, gives nullptr, which
// callers must expect.
sk::SceneObject* GameManager::briefingZone(const ModeInfo& kind) const {
    sk::SceneObject* zones = LevelStartCheckpoints.get();
    if (!zones || !zones->activeInHierarchy()) return nullptr;
    for (std::size_t i = 0; i < zones->childCount(); ++i)
        if (sk::SceneObject* z = zones->child(i); z && z->tag == kind.briefingTag && z->activeInHierarchy())
            return z;
    return nullptr;
}

// Finds the zones of all kinds in one pass over the children, instead of one search per kind. The
// result has a slot for each row of ModeCatalogue::kinds, in the same order, and nullptr where a
// kind has no zone on show.
std::array<sk::SceneObject*, std::tuple_size_v<decltype(ModeCatalogue::kinds)>> GameManager::briefingZones() const {
    // The empty braces set the slots to nullptr, which the test for a free slot below depends on.
    std::array<sk::SceneObject*, std::tuple_size_v<decltype(ModeCatalogue::kinds)>> found{};
    sk::SceneObject* zones = LevelStartCheckpoints.get();
    if (!zones || !zones->activeInHierarchy()) return found;
    for (std::size_t i = 0; i < zones->childCount(); ++i) {
        sk::SceneObject* z = zones->child(i);
        if (!z) continue;
        // The pointer must lead into ModeCatalogue::kinds itself, because its distance from the
        // start of the array becomes the slot number: the tag "park" gives row 1 and so slot 1.
        // Children with other tags are passed over.
        const ModeInfo* kind = ModeCatalogue::byBriefingTag(z->tag);
        if (!kind) continue;
        // The first of a kind's tag that is shown, as briefingZone takes it.
        sk::SceneObject*& slot = found[static_cast<std::size_t>(kind - ModeCatalogue::kinds.data())];
        // A hidden zone does not take the slot, so a later one with the same tag that is shown
        // still can. Once filled, a slot is kept.
        if (!slot && z->activeInHierarchy()) slot = z;
    }
    return found;
}

// Uses the controller object's own position and rotation as the spawn point. If no car can be
// made, CurrentPlayer and ActiveCarPlayer are left as they were, and the car helpers below do
// nothing while those are empty.
void GameManager::spawnPlayer() {
    if (PlayerVehicles.empty()) {
        sk::Log::write("GameManager: no player vehicles in the scene; nothing to drive");
        return;
    }
    // The saved number is checked against the list before use: with five vehicles, 7 and -1 both
    // lead to vehicle 0, and so does a number whose entry in the list is empty.
    int selected = runtime().prefs().getInt(keys::SelectedPlayer);
    if (selected < 0 || selected >= static_cast<int>(PlayerVehicles.size()) || !PlayerVehicles[selected]) {
        // A saved choice from another version or a damaged store: drive the first car instead.
        sk::Log::write("GameManager: saved SelectedPlayer " + std::to_string(selected) + " is not one of the " +
                       std::to_string(PlayerVehicles.size()) + " vehicles; spawning vehicle 0");
        selected = 0;
        // Vehicle 0 may be an empty entry too, and it is dereferenced further down.
        if (!PlayerVehicles[0]) return;
    }
    // The list entry serves as the pattern; the copy is what gets driven, and both references
    // below point to it.
    sk::SceneObject* copy =
        object().scene()->instantiate(*PlayerVehicles[selected], object().position(), object().rotation());
    if (!copy) return;
    CurrentPlayer = sk::refTo(copy);
    // Stays empty if the vehicle has no CarController, which is why the helpers below test it on
    // each use.
    ActiveCarPlayer = copy->getRef<sk::CarController>();
    startEngine();
}

// --- the car ------------------------------------------------------------------------------------

sk::Rigidbody* GameManager::carBody() const {
    // Looked up anew on each call, so no stale body pointer is kept. The result is nullptr without
    // a car, and callers test for it.
    sk::CarController* car = ActiveCarPlayer.get();
    return car ? car->rigidbody() : nullptr;
}

void GameManager::startEngine() {
    if (auto* car = ActiveCarPlayer.get()) car->StartEngine();
}
void GameManager::stopEngine() {
    if (auto* car = ActiveCarPlayer.get()) car->StopEngine();
}
// Stopping the engine alone would leave the car rolling; a kinematic body no longer answers to
// forces or gravity. No count is kept, so a single releaseCar undoes any number of freezes.
void GameManager::freezeCar() {
    stopEngine();
    if (auto* rb = carBody()) rb->isKinematic = true;
}
// The counterpart of freezeCar: the engine runs again and physics takes the body back.
void GameManager::releaseCar() {
    startEngine();
    if (auto* rb = carBody()) rb->isKinematic = false;
}

// Puts the player at the pose of a scene object and, on request, moves the ResetPosition object
// there as well. An empty pose changes nothing, not even the paused motion.
void GameManager::putPlayerAt(const sk::Ref<sk::SceneObject>& pose, bool alsoResetPosition) {
    sk::SceneObject* p = pose.get();
    if (!p) return;
    // Both values are copied before anything moves, so the result is right even if the pose object
    // is attached to the player and moves along with it.
    const glm::vec3 pos = p->position();
    const glm::quat rot = p->rotation();
    // The game never places a moving car: whatever the car was doing, it stands still at the
    // pose, and a pause in progress has no motion left to give back.
    if (auto* player = CurrentPlayer.get()) {
        // The car is taken from CurrentPlayer and not from ActiveCarPlayer, so a player object
        // without a CarController can be placed too.
        if (auto* car = player->getComponent<sk::CarController>()) {
            car->teleport(pos, rot);
        } else {
            // Setting the pose does not touch the body's motion, so both velocities are cleared by
            // hand; otherwise the object would arrive and keep moving at its old speed.
            player->setPose(pos, rot);
            if (auto* rb = player->getComponent<sk::Rigidbody>()) {
                rb->velocity = glm::vec3(0.f);
                rb->angularVelocity = glm::vec3(0.f);
            }
        }
    }
    pausedMotion_.reset();
    // Happens even when there is no player object; only ResetPosition itself has to exist.
    if (alsoResetPosition)
        if (auto* reset = ResetPosition.get()) reset->setPose(pos, rot);
}

// --- the area cutscene ---------------------------------------------------------------------------

// The airport's and the off-road area's cutscenes: the same three shots, each area with its own
// cameras and pace.
const GameManager::Cutscene GameManager::airportCutscene{
    &GameManager::Airport,
    &GameManager::AirportMessage,
    {&GameManager::cutscenecam1, &GameManager::cutscenecam2, &GameManager::cutscenecam3},
    {1.9f, 2.f, 2.f}};
// The members are the area, its message, the three cameras and the seconds each is held, here 7 in
// all against 5.9 for the airport. They are pointers to members and not objects, because these
// constants are shared and set up without a controller.
const GameManager::Cutscene GameManager::offroadCutscene{
    &GameManager::Offroad,
    &GameManager::Offroadmessage,
    {&GameManager::Ocutscenecam1, &GameManager::Ocutscenecam2, &GameManager::Ocutscenecam3},
    {2.f, 2.5f, 2.5f}};

void GameManager::startcutscene() { playCutscene(airportCutscene); }
void GameManager::Ostartcutscene() { playCutscene(offroadCutscene); }

// The shared start of both cutscenes; the matching release is at the end of cutscenewait. The area
// is switched on here and stays on afterwards.
void GameManager::playCutscene(const Cutscene& shots) {
    // The car waits, without its controls, and the countdown with it.
    freezeCar();
    // Shown before the first camera comes on, so the shots have the area to look at.
    setActive(this->*shots.area, true);
    setActive(Controls, false);
    setActive(this->*shots.message, true);
    // Stopped without noting whether it was running; cutscenewait works that out from the saved
    // mode.
    event.timerIsRunning = false;
    // The sequence keeps this address over its waits, so the shots must outlive it. Both cutscenes
    // are static constants and do.
    startSequence(cutscenewait(&shots));
}

// Runs over several frames: the car's camera goes off, the three shots follow one another, then
// the view, the controls and the car are given back.
sk::Sequence GameManager::cutscenewait(const Cutscene* shots) {
    setActive(CarCamera, false);
    // The cameras and hold times are matched by index. A camera goes off right before the next
    // comes on, with no wait between them, so two shots do not overlap.
    for (std::size_t i = 0; i < shots->cameras.size(); ++i) {
        setActive(this->*shots->cameras[i], true);
        co_await sk::wait(shots->holds[i]);
        setActive(this->*shots->cameras[i], false);
    }
    setActive(CarCamera, true);
    setActive(Controls, true);
    setActive(this->*shots->message, false);
    // Comes after the camera and the controls are back, so the car does not move while the player
    // can neither see nor steer it.
    releaseCar();
    // The countdown runs on only when an event is under way. In free driving the mode is
    // ModeCatalogue::None, as onFirstFrame saved it, and starting the clock there would count down
    // for no event.
    if (runtime().prefs().getString(keys::Mode) != ModeCatalogue::None) event.timerIsRunning = true;
}
