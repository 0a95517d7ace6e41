/*
 * Shows the figures kept by the drift and jump scorers, pays out their bonus cash and ends a drift
 * event whose target is reached. DriftRaceUI and JumpUI copy the current figures into texts on
 * each call and keep nothing themselves. The two sequences show a message, wait a second, then
 * move the bonus from the scorer into the saved cash. Scorers, GameManager and the display itself
 * are reached through handles that are tested before use, and an absent one leaves its part
 * undone.
 */
#include "play/UIHandler.h"

#include "gameplay/Cash.h"
#include "gameplay/GameManager.h"
#include "gameplay/ModeCatalogue.h"
#include "gameplay/OptionalServices.h"
#include "gameplay/SavedKeys.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/tween/Tween.h"
#include "play/DriftPointController.h"
#include "play/JumpPointHandler.h"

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
// The test comes before the rounding: 0.3 points still give the text "0 m", and only 0 or less
// gives an empty one.
std::string UIHandler::pointsText(float points) { return points > 0.f ? sk::formatN0(points) + " m" : std::string(); }
std::string UIHandler::multiplierText(int multiplier) {
    return multiplier >= 2 ? "x " + std::to_string(multiplier) : std::string();
}

void UIHandler::onCreate() {
    Instance = sk::refTo(this);
    if (auto* s = DriftSlider.get()) {
        s->maxValue = 0.f;
        s->setValue(0.f);
    }
}

void UIHandler::DriftRaceUI() {
    DriftPointController* d = DriftPointController::Instance.get();
    if (!d) return;
    // At 20 points or fewer the bonus text is left as it is, so a text cleared by
    // ShowDriftQualityInfo stays empty until the next drift passes 20.
    if (totalDriftPoints && d->currentDriftPoints > 20.f) setText(totalDriftPoints, bonusText(d->bonuspoints));
    setText(currentDriftPoints, pointsText(d->currentDriftPoints));
    setText(driftMultiplier, multiplierText(d->driftMultiplier));

    // The drift event's target: only while the drift progress slider is shown.
    GameManager* gm = GameManager::instance.get();
    sk::Slider* slider = gm ? gm->driftslider.get() : nullptr;
    if (!slider || !slider->object().activeInHierarchy()) return;
    slider->setValue(d->totalDriftPoints);
    // The level the gameplay controller plays: a damaged saved level is clamped into 0..4.
    const int index = LevelIndex::read(runtime().prefs(), keys::CurrentDriftLevel);
    // The clamped index can still lie past the end of a shorter list: with three levels, a saved 3
    // stops here. The size is tested before the list is indexed.
    if (index < 0 || index >= static_cast<int>(gm->_driftlevels.size()) || !gm->_driftlevels[index].leveldata) {
        sk::Log::write("UIHandler: no drift level " + std::to_string(index));
        return;
    }
    // The value is read back from the slider rather than from the scorer, so any limit the slider
    // puts on it counts here too. Reaching the target exactly is enough, and driftdone is set
    // before EventComplete runs.
    if (slider->value() >= gm->_driftlevels[static_cast<std::size_t>(index)].leveldata->TotalDriftPoints) {
        GameManager::driftdone = true;
        gm->EventComplete();
    }
}

void UIHandler::JumpUI() {
    JumpPointHandler* j = JumpPointHandler::Instance.get();
    if (!j) return;
    setText(currentjumpPoints, pointsText(j->currentjumpPoints));
    setText(jumpMultiplier, multiplierText(j->jumpMultiplier));
}

void UIHandler::payCash(float bonus) {
    // The cash is saved before the GameManager is asked to show it; without a GameManager the
    // payment still counts.
    addCash(runtime().prefs(), bonus);
    if (GameManager* gm = GameManager::instance.get()) gm->showSavedCash();
}

// Coroutine parameters are copies: the sequence outlives the call. The display itself may be
// gone after the wait, so it is reached through a handle from then on.
sk::Sequence UIHandler::ShowDriftQualityInfo(std::string info, sk::Color) {
    if (!isDrift) co_return;
    const sk::Ref<UIHandler> self = sk::refTo(this);
    setText(DriftQuality, info);
    playTweens(totalDriftPoints);
    OptionalServices::effectSound("bonusadd");
    // The bonus stays in the scorer during the wait and is read only afterwards, so a change made
    // in that second is paid too. If the display is gone by then, nothing is paid and the bonus is
    // kept.
    co_await sk::wait(1.f);
    UIHandler* ui = self.get();
    if (!ui) co_return;
    setText(ui->DriftQuality, "");
    if (DriftPointController* d = DriftPointController::Instance.get()) {
        ui->payCash(d->bonuspoints);
        // Zeroed once paid, so that the next message does not pay the same bonus again.
        d->bonuspoints = 0.f;
    }
    setText(ui->totalDriftPoints, "");
}

sk::Sequence UIHandler::ShowJumpQualityInfo(std::string info, sk::Color) {
    if (!isJump) co_return;
    const sk::Ref<UIHandler> self = sk::refTo(this);
    setText(JumpQuality, info);
    playTweens(totalJumpPoints);
    OptionalServices::effectSound("bonusadd");
    co_await sk::wait(1.f);
    UIHandler* ui = self.get();
    if (!ui) co_return;
    // The drift stop is lifted only when a quality text is set; the payment below does not depend
    // on that text.
    if (ui->JumpQuality) {
        if (DriftPointController* d = DriftPointController::Instance.get()) d->stopdrift = false;
        setText(ui->JumpQuality, "");
    }
    if (JumpPointHandler* j = JumpPointHandler::Instance.get()) {
        ui->payCash(j->jumpbonuspoints);
        j->jumpbonuspoints = 0.f;
    }
    setText(ui->totalJumpPoints, "");
}
