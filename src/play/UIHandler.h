#pragma once
// The in-race HUD of drift and jump figures. Drift and jump scoring write some of its texts and
// call it to refresh the figures, to play the short quality messages that pay the bonus cash,
// and to test whether a drift event has reached its target.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"

#include <string>

// What the HUD reads of the drift scorer and the jump scorer. The scorers report to the HUD
// (they include this header); the HUD reads them back through these, handed out by the run.
class DriftReadout {
public:
    virtual float driftPointsNow() const = 0;   // the drift being scored
    virtual float driftBonusNow() const = 0;    // its bonus so far
    virtual int driftMultiplierNow() const = 0;
    virtual float driftTotalNow() const = 0;    // the banked total of the event
    virtual float takeDriftBonus() = 0;         // the bonus, which starts again from 0
    virtual void resumeDriftScoring() = 0;      // a jump message ended: drifts score again

protected:
    ~DriftReadout() = default;
};

class JumpReadout {
public:
    virtual float jumpPointsNow() const = 0;
    virtual int jumpMultiplierNow() const = 0;
    virtual float takeJumpBonus() = 0; // the bonus, which starts again from 0

protected:
    ~JumpReadout() = default;
};

class UIHandler : public sk::Component {
public:
    static sk::Ref<UIHandler> Instance;

    bool isDrift = false;
    sk::Ref<sk::Slider> DriftSlider;
    sk::Ref<sk::Text> driftStatus, totalDriftPoints, currentDriftPoints, driftMultiplier, DriftQuality;
    bool isJump = false;
    sk::Ref<sk::Text> JumpStatus, totalJumpPoints, currentjumpPoints, jumpMultiplier, JumpQuality;

    void onCreate() override;

    void DriftRaceUI();
    void JumpUI();
    // The quality messages. Each is started by the scorer that banks the drift or jump and runs
    // as that scorer's sequence. The colour is accepted and not applied.
    sk::Sequence ShowDriftQualityInfo(std::string info, sk::Color c);
    sk::Sequence ShowJumpQualityInfo(std::string info, sk::Color c);

    // The texts of the figures.
    static std::string bonusText(float bonus);   // "Bonus  1,235  cash"
    static std::string pointsText(float points); // "13 m", or empty at 0 points and below
    static std::string multiplierText(int multiplier); // "x 2", or empty below 2

    static void describe(sk::Describe<UIHandler>& d);

private:
    void payCash(float bonus);
};
