#pragma once
// The reward calendar's window: one tile per day (made from a template, or placed in the scene),
// the claim button while a day is open and the close button while none is, the countdown to the
// next day, and the popup that shows what a claim gave. It shows the calendar it names, or the
// scene's calendar (RewardCalendar.instance).
#include "frontend/RewardCalendar.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Widgets.h"

#include <vector>

class DailyRewardTile;

class RewardCalendarWindow : public sk::Component, public RewardCalendarView {
public:
    sk::Ref<RewardCalendar> calendar; // null: the scene's calendar

    // true: one tile per reward, made from dailyRewardPrefab under dailyRewardsGroup, a row
    // tileSpacing apart; false: the tiles of dailyrewardbutton, tile i showing day i + 1.
    bool AutoGeneratebutton = true;
    std::vector<sk::Ref<sk::SceneObject>> dailyrewardbutton;
    sk::TemplateRef dailyRewardPrefab;
    sk::Ref<sk::SceneObject> dailyRewardsGroup;
    float tileSpacing = 160.f;
    sk::Ref<sk::ScrollRect> scrollRect; // the tile row, scrolled to the claimable day

    sk::Ref<sk::Button> btnClaim, btnClose, btnCloseWindow, btnCloseReward;
    sk::Ref<sk::Text> textTimeDue;
    sk::Ref<sk::SceneObject> panelReward; // the popup after a claim
    sk::Ref<sk::Text> textReward;
    sk::Ref<sk::Image> imageReward;
    sk::Color claimColor = sk::palette::kAccent;
    sk::Color unclaimedColor = sk::palette::kSlateLight;

    // What closing hides (its own object when none is named), unless onClose is bound: then
    // closing runs those calls instead (the menu binds its Back, which clicks and hides).
    sk::Ref<sk::SceneObject> canvas;
    sk::CallbackList onClose;

    std::vector<sk::Ref<DailyRewardTile>> tiles; // the tiles in day order, once shown

    // The buttons.
    void Claim();       // the claim, then the window again
    void Close();       // the close and close-window buttons
    void CloseReward(); // the popup's button
    void Refresh();     // the availability check, then the window

    // Called by the calendar.
    void refreshView() override;
    void showReward(int day) override;
    RewardCalendar* calendarShown() const override;

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;

    static void describe(sk::Describe<RewardCalendarWindow>& d);

private:
    void collectTiles();
    void showCountdown();
    bool tilesCollected_ = false;
    bool waitingForNextDay_ = false; // the countdown runs; it refreshes the window when it ends
};

// The popup's text for a reward: "You got 250 cash!", or "You got the Legend!" without an amount.
struct Reward;
std::string rewardMessage(const Reward& reward);
