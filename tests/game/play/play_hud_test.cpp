// The in-race HUD: figure texts, the bonus label, the quality messages and their payment, and
// the drift event's target test through the drift progress slider.
#include "play_fixture.h"

#include "gameplay/LevelRecords.h"
#include "platform/tween/Tween.h"

namespace {

// A figure of zero or less is blank, but a small positive one still shows: 0.4 gives "0 m". Halves
// round up, so 12.5 becomes "13 m" and not the even 12.
TEST(HudTexts, PointsMultiplierAndBonusForms) {
    struct Case {
        float points;
        const char* text;
    } points[] = {{0.4f, "0 m"}, {0.f, ""}, {-3.f, ""}, {12.5f, "13 m"}, {1234.6f, "1,235 m"}};
    for (const auto& c : points) EXPECT_EQ(UIHandler::pointsText(c.points), c.text) << c.points;
    // A multiplier of 1 changes nothing, so it has no text; the first one shown is 2.
    EXPECT_EQ(UIHandler::multiplierText(1), "");
    EXPECT_EQ(UIHandler::multiplierText(2), "x 2");
    EXPECT_EQ(UIHandler::multiplierText(10), "x 10");
    EXPECT_EQ(UIHandler::bonusText(12.6f), "Bonus  13  cash");
    EXPECT_EQ(UIHandler::bonusText(1234.6f), "Bonus  1,235  cash");
}

using Hud = PlayScene;

// The display is built on an inactive object so that its slider can be assigned before activation
// starts it up. Activation must then bring both the value 20 and the maximum 50 to zero.
TEST_F(Hud, ResetsItsSliderAtCreation) {
    SceneObject* o = rt.scene().createObject("Other");
    o->setActive(false);
    auto* slider = rt.scene().createObject("Slider", o)->addComponent<sk::Slider>();
    // The maximum goes first because the slider clamps its value to it.
    slider->maxValue = 50.f;
    slider->setValue(20.f);
    auto* second = o->addComponent<UIHandler>();
    second->DriftSlider = sk::refTo(slider);
    o->setActive(true);
    EXPECT_EQ(slider->value(), 0.f);
    EXPECT_EQ(slider->maxValue, 0.f);
    EXPECT_EQ(UIHandler::Instance.get(), second) << "the newest display is the one the scorers use";
}

// The label and the payment treat the same bonus differently: 12.6 is shown rounded as 13 but adds
// only 12 to the saved cash. The label is written only above 20 points, so exactly 20 keeps "old".
TEST_F(Hud, BonusLabelShowsRoundedBonusAndPaysTruncated) {
    rt.prefs().setInt("Cash", 0);
    ui->totalDriftPoints->text = "old";
    drift->currentDriftPoints = 20.f;
    drift->bonuspoints = 12.6f;
    ui->DriftRaceUI();
    EXPECT_EQ(text(ui->totalDriftPoints), "old") << "20 points or fewer leave the label alone";
    drift->currentDriftPoints = 21.f;
    ui->DriftRaceUI();
    EXPECT_EQ(text(ui->totalDriftPoints), "Bonus  13  cash");

    // The scorer runs the message's sequence, although the display supplies it. Its first part
    // runs at once, so the quality text is there before any frame; payment and clearing come when
    // the message ends, within 1.1 s.
    drift->startSequence(ui->ShowDriftQualityInfo("Excellent Drift", {0.f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(text(ui->DriftQuality), "Excellent Drift");
    advance(1.1f);
    EXPECT_EQ(cash(), 12);
    EXPECT_EQ(text(ui->totalDriftPoints), "");
}

TEST_F(Hud, MessagePlaysTheBonusLabelTween) {
    auto* label = &ui->totalDriftPoints->object();
    auto* pop = label->addComponent<sk::ScaleTween>();
    pop->endValue = 1.5f;
    pop->duration = 0.5f;
    drift->startSequence(ui->ShowDriftQualityInfo("Good drift", {}));
    // The tween was only added, never played, so it is the message that starts it, in the same
    // call.
    EXPECT_TRUE(pop->isPlaying());
    advance(0.6f);
    EXPECT_FLOAT_EQ(label->localScale().x, 1.5f);
}

TEST_F(Hud, NoDriftMessageMeansNoPaymentAndNoClearing) {
    // With the flag off the whole message is skipped, payment included, so the bonus and its label
    // must outlast the 2 s wait unchanged.
    ui->isDrift = false;
    rt.prefs().setInt("Cash", 5);
    drift->bonuspoints = 30.f;
    ui->totalDriftPoints->text = "Bonus  30  cash";
    drift->startSequence(ui->ShowDriftQualityInfo("Good drift", {}));
    advance(2.f);
    EXPECT_EQ(text(ui->DriftQuality), "");
    EXPECT_EQ(cash(), 5);
    EXPECT_EQ(drift->bonuspoints, 30.f);
    EXPECT_EQ(text(ui->totalDriftPoints), "Bonus  30  cash");
}

TEST_F(Hud, MessageStopsUnpaidWhenTheCarGoesAway) {
    rt.prefs().setInt("Cash", 5);
    drift->bonuspoints = 30.f;
    drift->startSequence(ui->ShowDriftQualityInfo("Good drift", {}));
    // One frame puts the message in progress before the car is switched off.
    frame();
    car->setActive(false);
    advance(2.f);
    EXPECT_EQ(cash(), 5);
    EXPECT_EQ(drift->bonuspoints, 30.f) << "the unpaid bonus stays with the scorer";
    // The text is cleared only at the message's end, which is not reached, so it stays as it was.
    EXPECT_EQ(text(ui->DriftQuality), "Good drift");
}

TEST_F(Hud, MessageOutlivesADestroyedDisplaySafely) {
    rt.prefs().setInt("Cash", 5);
    drift->bonuspoints = 30.f;
    drift->startSequence(ui->ShowDriftQualityInfo("Good drift", {}));
    // The sequence belongs to the scorer and can be resumed after its display is gone. It must
    // then end without paying the 30.
    rt.scene().destroy(&ui->object());
    advance(2.f);
    EXPECT_EQ(cash(), 5) << "no display, no payment";
}

// The drift event's target: banked points go into the controller's slider while it is shown.
class DriftTarget : public PlayScene {
protected:
    // Adds five levels with targets from 30 to 150. The saved level is a zero-based index into
    // them, so the stored 1 selects the second target, 60, which is also the slider's maximum.
    void SetUp() override {
        PlayScene::SetUp();
        for (float target : {30.f, 60.f, 90.f, 120.f, 150.f}) {
            auto record = std::make_shared<LevelDrifting>();
            record->TotalDriftPoints = target;
            gm->_driftlevels.push_back(driftlevels{record, {}});
        }
        panel = rt.scene().createObject("DriftPanel");
        // The slider hangs under the panel, so switching the panel off hides it too.
        slider = rt.scene().createObject("driftslider", panel)->addComponent<sk::Slider>();
        slider->maxValue = 60.f; // level 1
        gm->driftslider = sk::refTo(slider);
        rt.prefs().setInt("CurrentDriftLevel", 1);
    }
    SceneObject* panel = nullptr;
    sk::Slider* slider = nullptr;
};

TEST_F(DriftTarget, ReachedOnlyByBankedPointsWhileTheSliderIsShown) {
    driftSteps(40); // 10 s: 50 points in progress
    EXPECT_EQ(slider->value(), 0.f) << "a drift in progress never reaches the target";
    EXPECT_FALSE(GameManager::driftdone);
    // Thirteen steps without drifting make 3.25 s, long enough for the 50 points in progress to be
    // banked. Only then does the slider move, and 50 is still short of 60.
    driftSteps(13, 0.25f, false);
    EXPECT_EQ(slider->value(), 50.f);
    EXPECT_FALSE(GameManager::driftdone);

    panel->setActive(false);
    // Eight steps add 10 points at 1.25 each, so the banked total reaches the target of 60 while
    // the slider is hidden.
    driftSteps(8);
    driftSteps(13, 0.25f, false);
    EXPECT_EQ(drift->totalDriftPoints, 60.f);
    EXPECT_EQ(slider->value(), 50.f) << "hidden slider: no target test";
    EXPECT_FALSE(GameManager::driftdone);

    panel->setActive(true);
    // One step with the slider shown carries the whole banked total over. Its own 1.25 points are
    // still in progress and do not count; equalling the target is enough.
    driftSteps(1);
    EXPECT_EQ(slider->value(), 60.f);
    EXPECT_TRUE(GameManager::driftdone);
}

TEST_F(DriftTarget, SliderClampsToItsMaximum) {
    drift->totalDriftPoints = 500.f;
    ui->DriftRaceUI();
    EXPECT_EQ(slider->value(), 60.f);
    EXPECT_TRUE(GameManager::driftdone);
}

// A damaged saved level is the clamped level that the controller plays: its target counts.
TEST_F(DriftTarget, DamagedSavedLevelUsesTheClampedLevelsTarget) {
    // A stored 9 is clamped to the last level, target 150, and -3 to the first, target 30. Each is
    // tried at its target and one point below.
    struct Case {
        int stored;
        float banked;
        bool done;
    } cases[] = {{9, 149.f, false}, {9, 150.f, true}, {-3, 30.f, true}, {-3, 29.f, false}};
    // The maximum is raised above every banked figure here; at 60 the slider could not hold 149 or
    // 150.
    slider->maxValue = 1000.f;
    for (const auto& c : cases) {
        // The flag is static and would carry a reached target over into the next case.
        GameManager::driftdone = false;
        rt.prefs().setInt("CurrentDriftLevel", c.stored);
        drift->totalDriftPoints = c.banked;
        ui->DriftRaceUI();
        EXPECT_EQ(GameManager::driftdone, c.done) << c.stored << " " << c.banked;
    }
}

} // namespace

// Every payment shows at once in the dashboard's total-cash text, not only the payout's.
TEST_F(Hud, BonusPaymentsShowTheSavedCash) {
    gm->TotalCash = rt.scene().createObject("TotalCash", &ui->object())->addComponent<sk::Text>()->object().getRef<sk::Text>();
    gm->TotalCash->text = "100";
    rt.prefs().setInt("Cash", 100);
    drift->bonuspoints = 30.f;
    drift->startSequence(ui->ShowDriftQualityInfo("Good drift", {}));
    advance(1.1f);
    EXPECT_EQ(text(gm->TotalCash), "130");
    // The jump bonus is truncated as well: 130 + 45 gives 175, where rounding 45.9 would give 176.
    jump->jumpbonuspoints = 45.9f;
    jump->startSequence(ui->ShowJumpQualityInfo("Big jump", {}));
    advance(1.1f);
    EXPECT_EQ(text(gm->TotalCash), "175");
}
