/*
 * The code carries drift and jump scores from the DriftReadout and JumpReadout services to text
 * labels, and turns finished bonuses into saved cash. DriftRaceUI and JumpUI refresh the running
 * figures, and DriftRaceUI also ends the drift event once its slider reaches the level's target.
 * The two quality sequences show a verdict for one second, then take the bonus from the service,
 * pay it in and clear the labels. Where a service is not registered, the step that depends on it
 * is skipped.
 */
#include "play/UIHandler.h"

#include "base/Cash.h"
#include "gameplay/GameManager.h"
#include "gameplay/ModeCatalogue.h"
#include "base/OptionalServices.h"
#include "base/SavedKeys.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

sk::Ref<UIHandler> UIHandler::Instance;

namespace {
void playTweens(const sk::Ref<sk::Text>& label) {
    if (auto* t = label.get()) sk::tween::play(t->object());
}
} // namespace

void UIHandler::describe(sk::Describe<UIHandler>& d) {
    d.field("isDrift", &UIHandler::isDrift)
        .field("DriftSlider", &UIHandler::DriftSlider)
        .field("driftStatus", &UIHandler::driftStatus)
        .field("totalDriftPoints", &UIHandler::totalDriftPoints)
        .field("currentDriftPoints", &UIHandler::currentDriftPoints)
        .field("driftMultiplier", &UIHandler::driftMultiplier)
        .field("DriftQuality", &UIHandler::DriftQuality)
        .field("isJump", &UIHandler::isJump)
        .field("JumpStatus", &UIHandler::JumpStatus)
        .field("totalJumpPoints", &UIHandler::totalJumpPoints)
        .field("currentjumpPoints", &UIHandler::currentjumpPoints)
        .field("jumpMultiplier", &UIHandler::jumpMultiplier)
        .field("JumpQuality", &UIHandler::JumpQuality)
        .method("DriftRaceUI", &UIHandler::DriftRaceUI)
        .method("JumpUI", &UIHandler::JumpUI)
        .staticField("Instance", &UIHandler::Instance);
}

std::string UIHandler::bonusText(float bonus) { return "Bonus  " + sk::formatN0(bonus) + "  cash"; }
// Zero or fewer points give an empty string, which blanks the label instead of showing "0 m".
std::string UIHandler::pointsText(float points) { return points > 0.f ? sk::formatN0(points) + " m" : std::string(); }
// A multiplier of 1 changes nothing and is left blank; 2 reads "x 2".
std::string UIHandler::multiplierText(int multiplier) {
    return multiplier >= 2 ? "x " + std::to_string(multiplier) : std::string();
}

void UIHandler::onCreate() {
    // The handler created last is the one `Instance` refers to.
    Instance = sk::refTo(this);
    // This is the handler's own slider; the one DriftRaceUI moves and tests belongs to the
    // GameManager.
    if (auto* s = DriftSlider.get()) {
        s->maxValue = 0.f;
        s->setValue(0.f);
    }
}

void UIHandler::DriftRaceUI() {
    const DriftReadout* d = runtime().service<DriftReadout>();
    if (!d) return;
    // At 20 points or fewer the total label is not touched, so a bonus already on show stays until
    // ShowDriftQualityInfo clears it.
    if (totalDriftPoints && d->driftPointsNow() > 20.f) setText(totalDriftPoints, bonusText(d->driftBonusNow()));
    setText(currentDriftPoints, pointsText(d->driftPointsNow()));
    setText(driftMultiplier, multiplierText(d->driftMultiplierNow()));

    // The drift event's target: only while the drift progress slider is shown.
    GameManager* gm = GameManager::instance.get();
    sk::Slider* slider = gm ? gm->driftslider.get() : nullptr;
    if (!slider || !slider->object().activeInHierarchy()) return;
    slider->setValue(d->driftTotalNow());
    // The level the gameplay controller plays: a damaged saved level is clamped into 0..4.
    const int index = LevelIndex::read(runtime().prefs(), keys::CurrentDriftLevel);
    // The clamped index can still be past the end of a shorter list, or name an entry without
    // level data: with three levels, index 4 stops here. The slider has been moved by then, but
    // the event cannot complete.
    if (index < 0 || index >= static_cast<int>(gm->_driftlevels.size()) || !gm->_driftlevels[index].leveldata) {
        sk::Log::write("UIHandler: no drift level " + std::to_string(index));
        return;
    }
    // The slider's own value is compared, not the readout's total, so the event ends on what the
    // bar holds.
    if (slider->value() >= gm->_driftlevels[static_cast<std::size_t>(index)].leveldata->TotalDriftPoints) {
        // The flag goes up before the call, so it is already true for whatever EventComplete runs.
        GameManager::driftdone = true;
        gm->EventComplete();
    }
}

void UIHandler::JumpUI() {
    const JumpReadout* j = runtime().service<JumpReadout>();
    if (!j) return;
    setText(currentjumpPoints, pointsText(j->jumpPointsNow()));
    setText(jumpMultiplier, multiplierText(j->jumpMultiplierNow()));
}

// The cash is stored before the display is refreshed, and it is stored even when there is no
// GameManager to show it.
void UIHandler::payCash(float bonus) {
    addCash(runtime().prefs(), bonus);
    if (GameManager* gm = GameManager::instance.get()) gm->showSavedCash();
}

// Coroutine parameters are copies: the sequence outlives the call. The display itself may be
// gone after the wait, so it is reached through a handle from then on.
sk::Sequence UIHandler::ShowDriftQualityInfo(std::string info, sk::Color) {
    // With the flag off the sequence ends before the wait, so no text is shown and the bonus is
    // not taken.
    if (!isDrift) co_return;
    const sk::Ref<UIHandler> self = sk::refTo(this);
    setText(DriftQuality, info);
    playTweens(totalDriftPoints);
    OptionalServices::effectSound(runtime(), "bonusadd");
    co_await sk::wait(1.f);
    // From here on members are reached through `ui`, since `this` may no longer exist. If the
    // display went during the wait, the bonus is left with the service, neither taken nor paid.
    UIHandler* ui = self.get();
    if (!ui) co_return;
    setText(ui->DriftQuality, "");
    // Taking the bonus and paying it in are one step, so the amount paid is just what the service
    // handed over at this moment.
    if (DriftReadout* d = ui->runtime().service<DriftReadout>()) ui->payCash(d->takeDriftBonus());
    setText(ui->totalDriftPoints, "");
}

sk::Sequence UIHandler::ShowJumpQualityInfo(std::string info, sk::Color) {
    if (!isJump) co_return;
    const sk::Ref<UIHandler> self = sk::refTo(this);
    setText(JumpQuality, info);
    playTweens(totalJumpPoints);
    OptionalServices::effectSound(runtime(), "bonusadd");
    co_await sk::wait(1.f);
    UIHandler* ui = self.get();
    if (!ui) co_return;
    // Drift scoring is resumed only when the JumpQuality label is set. A display without that
    // label still pays the jump bonus below, but leaves drift scoring as it was.
    if (ui->JumpQuality) {
        if (DriftReadout* d = ui->runtime().service<DriftReadout>()) d->resumeDriftScoring();
        setText(ui->JumpQuality, "");
    }
    if (JumpReadout* j = ui->runtime().service<JumpReadout>()) ui->payCash(j->takeJumpBonus());
    setText(ui->totalJumpPoints, "");
}
