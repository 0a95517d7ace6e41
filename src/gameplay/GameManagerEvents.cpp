// The gameplay controller's challenge events: briefings, the start of an event, the running
// event (checkpoints, destruction points, the countdown), completion, failure and the payout.
// One path for all four kinds; what differs between them comes from the mode catalogue.
#include "gameplay/GameManager.h"

#include "gameplay/AdPopEnabler.h"
#include "base/Analytics.h"
#include "base/Cash.h"
#include "gameplay/ModeCatalogue.h"
#include "base/OptionalServices.h"
#include "base/SavedKeys.h"
#include "gameplay/EventScores.h"
#include "gameplay/checkpointhandler.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Saturate.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// Gives null for a null component, so an unset slider or text yields no parent. The sliders sit
// inside a panel, and it is that panel which is shown and hidden.
sk::SceneObject* parentOf(const sk::Component* c) { return c ? c->object().parent() : nullptr; }

// A float as the game shows it: whole numbers without decimals, otherwise the shortest form.
// Always in plain digits for the figures the game shows (money, targets, points): a shortest
// form alone would write 100000 as "1e+05".
std::string floatText(float v) {
    // 128 characters cover each case: below 1e15 the whole part has at most 15 digits, and the
    // smallest float in fixed form needs fewer than 50. For example 100000 gives "100000" and 2.5
    // gives "2.5".
    char buf[128];
    // NaN and infinity fail this comparison too, so they take the general form along with huge
    // values.
    const auto format = std::fabs(v) < 1e15f ? std::chars_format::fixed : std::chars_format::general;
    auto r = std::to_chars(buf, buf + sizeof buf, v, format);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

const sk::Color kWhite{1.f, 1.f, 1.f, 1.f};
const sk::Color kRed{1.f, 0.f, 0.f, 1.f};

// The points of destructionobject.instance (the destructible created last); 0 while there is none.
float destructionObjectPoints(sk::Runtime& runtime) {
    const DestructionScore* o = runtime.service<DestructionScore>();
    return o ? o->destructionPoints() : 0.f;
}

// Enables or disables the animator on an object, when it has one.
void setAnimator(const sk::Ref<sk::SceneObject>& o, bool on) {
    if (auto* obj = o.get())
        if (sk::Component* animator = obj->getComponentByClass("Animator")) animator->setEnabled(on);
}

// The reference points into the static catalogue, so its address stays valid in a sequence that
// runs on long after the caller has returned.
const ModeInfo& kindOf(ModeCatalogue::Kind k) { return ModeCatalogue::kinds[k]; }

// The controller's objective flags, by their bit in the catalogue.
struct ObjectiveFlag {
    unsigned bit;
    // Points at a static member of GameManager, so the flag belongs to the class and not to one
    // controller instance.
    bool* flag;
};
// One table serves both sides of the rule: objectiveMet tests these flags against a kind's needs,
// and EventComplete resets those in its clears. A new objective flag needs a row here to take part
// in either.
const ObjectiveFlag kObjectiveFlags[] = {{ChainDone, &GameManager::chkdone},
                                         {DriftDone, &GameManager::driftdone},
                                         {DestructionDone, &GameManager::destructiondone}};

} // namespace

int GameManager::savedLevel(const char* key) const { return LevelIndex::read(runtime().prefs(), key); }

// The level comes from the caller, not from the running event. An empty or unknown mode gives
// null, so callers must be ready for no course set.
sk::SceneObject* GameManager::courseSetOf(const std::string& kindMode, int level) const {
    const ModeInfo* kind = ModeCatalogue::find(kindMode);
    return kind ? kind->level(*this, level).courseSet : nullptr;
}

// --- briefings ------------------------------------------------------------------------------------

void GameManager::showTutorialOnce() {
    auto& prefs = runtime().prefs();
    // The presence of the key decides, not its value, so any stored value counts as already shown.
    if (prefs.hasKey(keys::Tutorial)) return;
    // The first briefing of an installation: show the hand and hold the car until the event
    // starts or the player resets it.
    prefs.setInt(keys::Tutorial, 1);
    setActive(HandPng, true);
    freezeCar();
}

// Used for closing a popup as well as opening it: val only decides visibility and, for kinds
// without textsWhenHidden, whether the texts are refreshed. The level, the reward and the tutorial
// check run either way.
void GameManager::showBriefing(const ModeInfo& kind, bool val) {
    event.currentLevel = savedLevel(kind.levelKey);
    if (kind.logsBriefingLevel)
        sk::Log::write(std::string(kind.musicLabel) + " level " + std::to_string(event.currentLevel));
    setActive(this->*kind.popup, val);
    const LevelView level = kind.level(*this, event.currentLevel);
    if (val || kind.textsWhenHidden) {
        setText(this->*kind.rewardText, floatText(level.Reward));
        setText(this->*kind.goalText, level.goal);
    }
    // The reward is read again from the level record in startThirdStep, so the amount paid does
    // not depend on a briefing having been opened.
    event.Totalreward = level.Reward;
    showTutorialOnce();
}

void GameManager::DriftInfoloader(bool val) { showBriefing(kindOf(ModeCatalogue::Drift), val); }
void GameManager::ParkingInfoloader(bool val) { showBriefing(kindOf(ModeCatalogue::Parking), val); }
void GameManager::DestructionInfoloader(bool val) { showBriefing(kindOf(ModeCatalogue::Destruction), val); }
void GameManager::CheckpointsInfoloader(bool val) { showBriefing(kindOf(ModeCatalogue::Checkpoint), val); }

// --- starting an event ----------------------------------------------------------------------------

void GameManager::StartDrifting() { startEvent(kindOf(ModeCatalogue::Drift)); }
void GameManager::StartParking() { startEvent(kindOf(ModeCatalogue::Parking)); }
void GameManager::Startdestruction() { startEvent(kindOf(ModeCatalogue::Destruction)); }
void GameManager::StartCheckpoints() { startEvent(kindOf(ModeCatalogue::Checkpoint)); }

// Does only what must happen at the tap: music, area, fader. The rest runs in eventstartwait,
// where the mode, the car and the course set change at timed points.
void GameManager::startEvent(const ModeInfo& kind) {
    if (OptionalServices::soundManagerPresent(runtime())) {
        setText(musicText, kind.musicLabel);
        OptionalServices::playMusicClip(runtime(), kind.musicClip);
    }
    if (kind.resetsDriftTotal)
        if (DriftScore* drift = runtime().service<DriftScore>()) drift->resetTotal();
    // The level the event will play (a damaged key is clamped there too), so its area comes with it.
    const int level = savedLevel(kind.levelKey);
    // Entries without an area are skipped. The loop only switches areas on; it never hides one
    // that is already showing.
    for (const ModeInfo::Area& a : kind.areas)
        if (a.area && a.level == level) setActive(this->*a.area, true);
    // Starting an event stops the free-cash popup countdown wherever it stands.
    AdPopEnabler::WatchVideotimerIsRunning = false;
    setActive(HandPng, false);
    setActive(Fader, true);
    startSequence(eventstartwait(&kind));
}

// Counted from the start of the sequence, the steps fall at 0, 1.75 and 7.75 seconds: place the
// car, freeze it for the start display, then release it and set up the objectives.
sk::Sequence GameManager::eventstartwait(const ModeInfo* kind) {
    startFirstStep(*kind);
    co_await sk::wait(1.75f);
    startSecondStep();
    co_await sk::wait(6.f);
    startThirdStep(*kind);
}

void GameManager::startFirstStep(const ModeInfo& kind) {
    auto& prefs = runtime().prefs();
    // The mode is saved before anything else here, and event.mode is taken from the saved text.
    // courseSetOf below depends on event.mode, so the car can't be placed until both lines have
    // run.
    prefs.setString(keys::Mode, kind.mode);
    event.mode = prefs.getString(keys::Mode);
    chosenMode.clear(); // the guide follows the event from here
    sk::Log::write("Mode " + event.mode);
    event.currentLevel = savedLevel(kind.levelKey);
    SendAnalyticsEvent(runtime(), AnalyticsName(kind.startEvent, event.currentLevel));
    setActive(Controls, false);
    // The start pose comes from the handler on the level's own course set, looked up through the
    // catalogue rather than through checkpointhandler::instance. With no set or no handler the car
    // stays where it is.
    if (sk::SceneObject* set = courseSetOf(event.mode, event.currentLevel))
        if (auto* handler = set->getComponent<checkpointhandler>()) putPlayerAt(handler->StartPos, true);
    setActive(LevelStartCheckpoints, false);
    setActive(this->*kind.popup, false);
    if (kind.logsStartLevel)
        sk::Log::write(std::string(kind.musicLabel) + " level " + std::to_string(event.currentLevel));
}

void GameManager::startSecondStep() {
    // Held until startThirdStep calls releaseCar six seconds later, so the car can't leave the
    // start pose early.
    freezeCar();
    setActive(StartRace, true);
}

void GameManager::startThirdStep(const ModeInfo& kind) {
    setActive(Controls, true);
    releaseCar();
    const LevelView level = kind.level(*this, event.currentLevel);
    // Without a level record the car is still released, but no step runs, so no timer, counter or
    // chain is started.
    if (level.hasRecord) {
        event.isfail = false;
        event.Totalreward = level.Reward;
        // The catalogue's order is the running order. It matters because the Chain step goes
        // through checkpointinfo, which reads checkpointhandler::instance.
        for (StartStep step : kind.steps) runStartStep(kind, level, step);
    }
    setActive(Dashboard, false);
}

void GameManager::runStartStep(const ModeInfo& kind, const LevelView& level, StartStep step) {
    switch (step) {
    case StartStep::None:
        return;
    case StartStep::CourseSet:
        setActive(level.courseSet, true);
        return;
    case StartStep::Progress: {
        sk::Slider* slider = kind.progressSlider ? (this->*kind.progressSlider).get() : nullptr;
        setActive(parentOf(slider), true);
        // Only kinds that count points clear the score here, so their total starts from zero at
        // each start or retry.
        if (kind.countsPoints) {
            event.points = 0.f;
            setText(currentval, "0");
        }
        if (slider) {
            slider->setValue(0.f);
            slider->maxValue = level.progressTarget;
        }
        // The label and the slider's maximum both come from progressTarget, so the number shown is
        // the value at which the bar is full.
        if (kind.progressMaxText) setText(this->*kind.progressMaxText, floatText(level.progressTarget));
        return;
    }
    case StartStep::Counter:
        setActive(checkpoint, true);
        return;
    case StartStep::Chain:
        checkpointinfo();
        return;
    case StartStep::Timer:
        startTimer(level.Duration, true);
        return;
    }
}

// --- the running event ----------------------------------------------------------------------------

namespace {
// Valid indices run from 0 to size minus 1: with five checkpoints, 4 arms the last one and 5 only
// writes a log line. A missing set is ignored silently.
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

// Moves the checkpoint chain on by one decision: do nothing, arm a checkpoint, or finish the
// event. The start's Chain step calls it too, which is how the first checkpoint gets armed.
void GameManager::checkpointinfo() {
    if (event.mode.empty()) return;
    const ModeInfo* kind = ModeCatalogue::find(event.mode);
    if (!kind || kind->chain == ChainGoal::None) return;
    const float target = kind->level(*this, event.currentLevel).checkpointTarget;
    checkpointhandler* set = checkpointhandler::instance.get();
    // A whole chain is counted against the course set's own; without one there is nothing to count.
    if (kind->chain == ChainGoal::WholeChain && !set) return;
    // A RecordCount kind may get here without a course set and then passes a length of 0; its goal
    // is the record's target instead.
    const int chainLength = set ? static_cast<int>(set->checkpoints.size()) : 0;
    switch (event.chainStep(kind->chain, target, chainLength)) {
    case RunningEvent::ChainStep::Nothing:
        break;
    case RunningEvent::ChainStep::Arm:
        // currnetchk is read after chainStep has returned, here and in the label below. Keep that
        // order when changing this method.
        armCheckpoint(event.currnetchk);
        break;
    case RunningEvent::ChainStep::Complete:
        sk::Log::write("chk done");
        // The flag must be set before EventComplete, because objectiveMet reads it there and would
        // otherwise refuse the completion.
        chkdone = true;
        EventComplete();
        break;
    }
    if (kind->chain == ChainGoal::RecordCount) {
        // With currnetchk 3 and a target of 12 the text is "03 / <color=white>12</color>". Two
        // full-length ints still fit, and snprintf would cut anything longer.
        char buf[96];
        std::snprintf(buf, sizeof buf, "%02d / <color=white>%02d</color>", event.currnetchk,
                      sk::saturatingRound<int>(target));
        setText(checkpointtxt, buf);
    }
}

void GameManager::AddDestructionPoints() {
    const float a = destructionObjectPoints(runtime());
    event.points += a;
    if (event.points > 0.f) {
        if (auto* slider = Destructionslider.get()) slider->setValue(slider->value() + a);
        if (auto* t = currentval.get()) t->color = kWhite;
    }
    setText(currentval, floatText(event.points));
    const LevelView level = kindOf(ModeCatalogue::Destruction).level(*this, event.currentLevel);
    // The record check keeps an event without a level record from completing against a target that
    // was never set. Reaching the target exactly counts: 100 points complete a target of 100.
    if (level.hasRecord && event.points >= level.progressTarget) {
        destructiondone = true;
        EventComplete();
    }
}

void GameManager::MinusDestructionPoints() {
    const float a = destructionObjectPoints(runtime());
    event.points -= a;
    setText(currentval, floatText(event.points));
    // Red is set first and taken back below when the score is still zero or more, so only a
    // negative score stays red.
    if (auto* t = currentval.get()) t->color = kRed;
    if (event.points >= 0.f) {
        if (auto* slider = Destructionslider.get()) slider->setValue(slider->value() - a);
        if (auto* t = currentval.get()) t->color = kWhite;
    }
}

// Also the way to stop the countdown: with isstart false the display is hidden and the event is
// told not to run, as EventComplete does.
void GameManager::startTimer(float maxtime, bool isstart) {
    setActive(Timer, isstart);
    event.startTimer(maxtime, isstart);
}

void GameManager::DisplayTime(float timeToDisplay) { setText(timer, RunningEvent::countdownText(timeToDisplay)); }

void GameManager::onUpdate() {
    // The countdown advances by frame time. The remaining time is redrawn only while counting; the
    // frame on which it runs out goes to the failure path instead.
    switch (event.tick(time().deltaTime)) {
    case RunningEvent::Tick::Idle:
        return;
    case RunningEvent::Tick::Counting:
        DisplayTime(event.timeRemaining);
        return;
    case RunningEvent::Tick::RanOut:
        eventTimedOut();
        return;
    }
}

void GameManager::eventTimedOut() {
    // Lets the failure sequence start once per event. The flag stays set until startThirdStep
    // clears it, which also keeps EventComplete from paying in the meantime.
    if (event.isfail) return;
    event.isfail = true;
    startSequence(EventFailedsWait());
}

// --- leaving a course set -------------------------------------------------------------------------

void GameManager::startByMode() {
    if (const ModeInfo* kind = ModeCatalogue::find(event.mode)) startEvent(*kind);
}

// Works on the mode in event.mode, so it must run before that mode is replaced by another event's.
void GameManager::deactivateCourseSet(int level) {
    setActive(courseSetOf(event.mode, level), false);
    const ModeInfo* kind = ModeCatalogue::find(event.mode);
    if (kind && kind->spawnsDestructibles)
        if (checkpointhandler* set = checkpointhandler::instance.get())
            if (sk::SceneObject* spawned = set->DestObj.get()) spawned->scene()->destroy(spawned);
}

void GameManager::hideEventDisplays() {
    // The parents are hidden because the Progress start step shows the slider's parent, not the
    // slider alone.
    setActive(parentOf(driftslider.get()), false);
    setActive(Timer, false);
    setActive(checkpoint, false);
    setActive(parentOf(Destructionslider.get()), false);
}

// --- completion, failure and payout -----------------------------------------------------------------

bool GameManager::objectiveMet(const ModeInfo& kind) const {
    // A kind fails on the first flag it needs that is still false. One with no bits in needs is
    // complete as soon as EventComplete is called.
    for (const ObjectiveFlag& o : kObjectiveFlags)
        if ((kind.needs & o.bit) && !*o.flag) return false;
    return true;
}

void GameManager::EventComplete() {
    // A failed event is never paid: once the time has run out, reaching the last objective in
    // the half second before the car freezes does nothing.
    if (event.isfail || event.Iscomplete) return;
    const ModeInfo* kind = ModeCatalogue::find(event.mode);
    if (!kind || !objectiveMet(*kind)) return;
    for (const ObjectiveFlag& o : kObjectiveFlags)
        if (kind->clears & o.bit) *o.flag = false;
    // Set before the sequence starts, so another call while the completion message is up returns
    // at the top and can't pay twice. EventCompleteWait clears it when the payout begins.
    event.Iscomplete = true;
    // Stops the countdown, so time can't run out during the completion sequence and bring up the
    // failure panel over it.
    startTimer(5000.f, false);
    SendAnalyticsEvent(runtime(), AnalyticsName(kind->completionEvent, event.currentLevel));
    startSequence(EventCompleteWait());
    // Advances the saved level only. event.currentLevel still names the level just played, which
    // is what the analytics event above reports.
    const int next = LevelIndex::advance(runtime().prefs(), kind->levelKey);
    if (kind->logsAdvancedKey) sk::Log::write(std::string(kind->musicLabel) + " level key " + std::to_string(next));
}

// The message holds for 2 seconds, then the panel appears, and half a second later the car is
// frozen and the payout starts.
sk::Sequence GameManager::EventCompleteWait() {
    event.currnetchk = 0;
    setActive(CompleteMessage, true);
    setActive(Dashboard, false);
    setActive(Controls, false);
    co_await sk::wait(2.f);
    setActive(CompleteMessage, false);
    setActive(CompletePanel, true);
    co_await sk::wait(0.5f);
    if (auto* rb = carBody()) rb->isKinematic = true;
    stopEngine();
    event.Iscomplete = false;
    ScoreCounter();
}

void GameManager::ScoreCounter() {
    auto& prefs = runtime().prefs();
    // The balance must be read before addCash, so the payout begins from the old amount. With 1000
    // saved and a reward of 500 it gets 1000, and the store then holds 1500.
    event.beginPayout(prefs.getInt(keys::Cash));
    // The money is stored now, before any animation.
    addCash(prefs, event.Totalreward);
    startSequence(ScoreCounterDelay());
}

void GameManager::showTotals() {
    setText(cash, std::to_string(event.currentcoins));
    setText(TotalCash, std::to_string(event.totalcash));
}

sk::Sequence GameManager::ScoreCounterDelay() {
    sk::SceneObject* box = parentOf(cash.get());
    if (box) sk::tween::scaleTo(*box, 2.f, 4.f);
    // Held for the count-up's life: a sequence stopped half-way (its object switched off)
    // hands the text back as well.
    struct CountUp {
        // A Ref rather than a raw pointer, since the sequence may be torn down after the
        // controller has gone; the destructor checks it first.
        sk::Ref<GameManager> gm;
        explicit CountUp(GameManager* g) : gm(sk::refTo(g)) { g->event.setCountingUp(true); }
        ~CountUp() {
            if (GameManager* g = gm.get()) g->event.setCountingUp(false);
        }
        // A copy would clear the counting flag when it was destroyed, while the count-up was still
        // running.
        CountUp(const CountUp&) = delete;
        CountUp& operator=(const CountUp&) = delete;
    };
    std::optional<CountUp> counting(std::in_place, this);
    while (event.stillCounting()) {
        co_await sk::waitRealtime(0.01f);
        // The saved balance is read afresh on each step, so cash paid in from elsewhere during the
        // count is passed on too.
        event.countUpStep(runtime().prefs().getInt(keys::Cash));
        showTotals();
    }
    // Must come before showSavedCash, which leaves the text alone while the counting flag is set.
    counting.reset();
    showSavedCash();
    if (box) setActive(box->child(1), true);
    co_await sk::waitRealtime(0.25f);
    if (box) sk::tween::rewind(*box);
    // The doubling button appears only after the count-up has ended, so showDoubled doesn't
    // compete with it for the texts.
    setActive(Watchvideobutton, true);
}

void GameManager::_2xreward() {
    // One doubling per payout: the button goes once its reward is granted.
    if (!event.claimDoubling()) return;
    setActive(Watchvideobutton, false);
    addCash(runtime().prefs(), event.Totalreward);
    // Read after the second addCash, so the total includes the doubling. A reward of 500 on 1000
    // was saved as 1500 and now stands at 2000.
    event.showDoubled(runtime().prefs().getInt(keys::Cash));
    showTotals();
}

void GameManager::checkpointreward_video() {
    // Keep this amount equal to the "500" that WatchvideoInfo writes in the popup; the two are
    // separate literals.
    addCash(runtime().prefs(), 500.0);
    showSavedCash();
}

void GameManager::showSavedCash() {
    if (!event.countingUp()) setText(TotalCash, std::to_string(runtime().prefs().getInt(keys::Cash)));
}

void GameManager::WatchvideoInfo(bool val) {
    if (val) {
        setActive(WatchVideoPopup, true);
        setAnimator(watchvideoanim, true);
        setText(rewardck, "500");
    } else {
        setActive(WatchVideoPopup, false);
        AdPopEnabler::WatchVideotimerIsRunning = true;
        // Each closing of the popup restarts the wait at a full 120 seconds. startEvent can switch
        // it off again before it ends.
        AdPopEnabler::WatchVideotimeRemaining = 120.f;
        setAnimator(watchvideoanim, false);
    }
}

// Unlike completion, the panel comes up together with the message, and the car is frozen half a
// second later. Nothing is paid and the saved level is not advanced.
sk::Sequence GameManager::EventFailedsWait() {
    event.currnetchk = 0;
    setActive(FailMessage, true);
    setActive(Dashboard, false);
    setActive(Controls, false);
    setActive(FailPanel, true);
    co_await sk::wait(0.5f);
    if (auto* rb = carBody()) rb->isKinematic = true;
    stopEngine();
    event.Iscomplete = false;
}
