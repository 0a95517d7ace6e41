/*
 * Turns the state of a reward calendar into tiles, buttons, a countdown and a reward popup.
 * Refresh first has the calendar check which day is open, then refreshView redraws from the
 * result; Claim passes the click to the calendar and redraws. The calendar holds the claim state,
 * while the window keeps its tile list and two flags. The tiles are gathered once, on the first
 * redraw that finds a calendar. After that showCountdown runs each frame and starts a new Refresh
 * when the wait ends.
 */
#include "frontend/RewardCalendarWindow.h"

#include "frontend/DailyRewardTile.h"
#include "frontend/RewardCalendar.h"
#include "frontend/SoundManager.h"
#include "platform/calendar/CalendarRules.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/registry/Registry.h"

#include <algorithm>

// An amount below 1 drops the number, so the unit then has to read as a whole phrase with its own
// article.
std::string rewardMessage(const Reward& reward) {
    return reward.amount >= 1 ? "You got " + std::to_string(reward.amount) + " " + reward.unit + "!"
                              : "You got " + reward.unit + "!";
}

void RewardCalendarWindow::describe(sk::Describe<RewardCalendarWindow>& d) {
    d.field("calendar", &RewardCalendarWindow::calendar)
        .field("AutoGeneratebutton", &RewardCalendarWindow::AutoGeneratebutton)
        .field("dailyrewardbutton", &RewardCalendarWindow::dailyrewardbutton)
        .field("dailyRewardPrefab", &RewardCalendarWindow::dailyRewardPrefab)
        .field("dailyRewardsGroup", &RewardCalendarWindow::dailyRewardsGroup)
        .field("tileSpacing", &RewardCalendarWindow::tileSpacing)
        .field("scrollRect", &RewardCalendarWindow::scrollRect)
        .field("btnClaim", &RewardCalendarWindow::btnClaim)
        .field("btnClose", &RewardCalendarWindow::btnClose)
        .field("btnCloseWindow", &RewardCalendarWindow::btnCloseWindow)
        .field("btnCloseReward", &RewardCalendarWindow::btnCloseReward)
        .field("textTimeDue", &RewardCalendarWindow::textTimeDue)
        .field("panelReward", &RewardCalendarWindow::panelReward)
        .field("textReward", &RewardCalendarWindow::textReward)
        .field("imageReward", &RewardCalendarWindow::imageReward)
        .field("claimColor", &RewardCalendarWindow::claimColor)
        .field("unclaimedColor", &RewardCalendarWindow::unclaimedColor)
        .field("canvas", &RewardCalendarWindow::canvas)
        .field("onClose", &RewardCalendarWindow::onClose)
        .field("tiles", &RewardCalendarWindow::tiles)
        .method("Claim", &RewardCalendarWindow::Claim)
        .method("Close", &RewardCalendarWindow::Close)
        .method("CloseReward", &RewardCalendarWindow::CloseReward)
        .method("Refresh", &RewardCalendarWindow::Refresh);
}

// Looked up again on each call, so a window that names no calendar picks up the scene's one even
// when that is created later. The result can be null and callers test for it.
RewardCalendar* RewardCalendarWindow::calendarShown() const {
    if (RewardCalendar* c = calendar.get()) return c;
    return RewardCalendar::instance.get();
}

// --- lifecycle ----------------------------------------------------------------------------------

void RewardCalendarWindow::onCreate() {
    const sk::Ref<RewardCalendarWindow> self = sk::refTo(this);
    auto wire = [&](const sk::Ref<sk::Button>& button, void (RewardCalendarWindow::*action)()) {
        // The listener holds a reference, not a bare pointer, so a click that comes after the
        // window is gone finds null and does nothing. A button that is not set is skipped.
        if (sk::Button* b = button.get())
            b->onClick.addListener([self, action] {
                if (RewardCalendarWindow* w = self.get()) (w->*action)();
            });
    };
    wire(btnClaim, &RewardCalendarWindow::Claim);
    wire(btnClose, &RewardCalendarWindow::Close);
    wire(btnCloseWindow, &RewardCalendarWindow::Close);
    wire(btnCloseReward, &RewardCalendarWindow::CloseReward);
    sk::setActive(panelReward, false);
}

// Each time the window shows, it shows the calendar as it is now.
void RewardCalendarWindow::onEnable() { Refresh(); }

void RewardCalendarWindow::onUpdate() { showCountdown(); }

// --- the buttons --------------------------------------------------------------------------------

void RewardCalendarWindow::Claim() {
    if (RewardCalendar* c = calendarShown()) c->Claim();
    refreshView();
}

void RewardCalendarWindow::Close() {
    // Bound calls replace the whole default close: neither the click sound nor the hiding below
    // runs, so they have to do both themselves.
    if (!onClose.empty()) {
        onClose.invoke();
        return;
    }
    if (SoundManager* sound = SoundManager::Instance.get()) sound->sfxplay(sound->button_sound_clip);
    if (sk::SceneObject* shown = canvas.get()) shown->setActive(false);
    else object().setActive(false);
}

void RewardCalendarWindow::CloseReward() {
    sk::setActive(panelReward, false);
    // The popup goes first, so it is not still active when the window is next shown. Without a
    // calendar the window stays open.
    const RewardCalendar* c = calendarShown();
    if (c && !c->keepOpen) Close();
}

void RewardCalendarWindow::Refresh() {
    if (RewardCalendar* c = calendarShown()) c->CheckAvailability();
    refreshView();
}

// --- what the window shows ----------------------------------------------------------------------

void RewardCalendarWindow::collectTiles() {
    if (tilesCollected_) return;
    const RewardCalendar* c = calendarShown();
    if (!c) return;
    // Set before any tile is made, so a window with incomplete setup logs its problem once and not
    // at each redraw. With no calendar the flag stays false and the next redraw tries again.
    tilesCollected_ = true;
    tiles.clear();
    if (!AutoGeneratebutton) {
        for (std::size_t i = 0; i < dailyrewardbutton.size(); ++i) {
            sk::SceneObject* o = dailyrewardbutton[i].get();
            // Days follow the position in tiles, not in dailyrewardbutton: after a skipped entry
            // the later tiles each move up one day.
            if (!o) continue;
            if (auto tile = o->getRef<DailyRewardTile>()) tiles.push_back(tile);
            else sk::Log::write("RewardCalendarWindow: " + o->path() + " has no DailyRewardTile");
        }
        return;
    }
    sk::SceneObject* group = dailyRewardsGroup.get();
    sk::Scene* scene = object().scene();
    if (!dailyRewardPrefab || !group || !scene) {
        sk::Log::write("RewardCalendarWindow: making tiles needs dailyRewardPrefab and dailyRewardsGroup");
        return;
    }
    const std::size_t n = c->rewards.size();
    for (std::size_t i = 0; i < n; ++i) {
        sk::SceneObject* copy = scene->instantiate(*dailyRewardPrefab, group->position(), group->rotation(), group);
        if (!copy) continue;
        copy->name = "Day" + std::to_string(i + 1);
        // Centres the row on the group. With 7 rewards and a spacing of 160, the first tile is at
        // (0 - 3) * 160 = -480, the fourth at 0 and the last at 480.
        if (auto* rt = copy->getComponent<sk::RectTransform>())
            rt->anchoredPosition.x = (static_cast<float>(i) - static_cast<float>(n - 1) / 2.f) * tileSpacing;
        if (auto tile = copy->getRef<DailyRewardTile>()) tiles.push_back(tile);
        else sk::Log::write("RewardCalendarWindow: the tile template has no DailyRewardTile");
    }
}

void RewardCalendarWindow::refreshView() {
    RewardCalendar* c = calendarShown();
    if (!c) return;
    collectTiles();
    const int available = c->availableDay;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        DailyRewardTile* tile = tiles[i].get();
        // A tile that is gone keeps its place in the list, so the others keep their days.
        if (!tile) continue;
        // A tile without a reward of its own has no day to show.
        if (i >= c->rewards.size()) {
            tile->object().setActive(false);
            continue;
        }
        const int day = static_cast<int>(i) + 1;
        // The open day is tested first, because it is also later than the last claimed day and
        // would otherwise show as NotYet. With day 2 claimed and day 3 open, tiles 1 and 2 are
        // Claimed, 3 is Claimable and 4 onwards are NotYet.
        const TileState state = day == available             ? TileState::Claimable
                                : day > c->lastClaimedDay ? TileState::NotYet
                                                            : TileState::Claimed;
        tile->show(day, c->rewards[i], state, claimColor, unclaimedColor);
    }
    if (sk::Button* b = btnClaim.get()) b->object().setActive(available > 0);
    if (sk::Button* b = btnClose.get()) b->object().setActive(available <= 0);
    if (sk::Button* b = btnCloseWindow.get()) b->object().setActive(true);
    if (available > 0) {
        const std::size_t shown = std::min(tiles.size(), c->rewards.size());
        // Maps the open day to a scroll position from 0 to 1: day 4 of 7 gives 3 / 6 = 0.5. A
        // single tile would divide by zero, so the row then stays where it is.
        if (sk::ScrollRect* scroll = scrollRect.get(); scroll && shown > 1)
            scroll->setHorizontalNormalizedPosition(static_cast<float>(available - 1) / static_cast<float>(shown - 1));
    }
    const auto last = c->lastClaimTime();
    // Set only while there is time left to wait. If no day is open and the wait is already zero,
    // the flag stays false; otherwise showCountdown would run a Refresh on every frame.
    waitingForNextDay_ = available <= 0 && last && sk::calendar::untilNextDay(*last, c->now()) > sk::calendar::Duration::zero();
    showCountdown();
}

void RewardCalendarWindow::showCountdown() {
    const RewardCalendar* c = calendarShown();
    if (!c) return;
    if (c->availableDay > 0) {
        sk::setText(textTimeDue, "You can claim your reward!");
        return;
    }
    const auto last = c->lastClaimTime();
    const auto left = last ? sk::calendar::untilNextDay(*last, c->now()) : sk::calendar::Duration::zero();
    sk::setText(textTimeDue, "Come back in " + sk::calendar::countdownText(left) + " for your next reward");
    // When the wait is over the next day opens: the window shows it at once.
    if (waitingForNextDay_ && left <= sk::calendar::Duration::zero()) {
        // Cleared before Refresh, which comes back here through refreshView; a flag still set
        // would make the two call each other without end.
        waitingForNextDay_ = false;
        Refresh();
    }
}

void RewardCalendarWindow::showReward(int day) {
    const RewardCalendar* c = calendarShown();
    if (!c || day < 1 || day > static_cast<int>(c->rewards.size())) return;
    const Reward& reward = c->rewards[static_cast<std::size_t>(day - 1)];
    sk::setActive(panelReward, true);
    sk::setText(textReward, rewardMessage(reward));
    // A reward without a sprite leaves the picture as it was.
    if (sk::Image* picture = imageReward.get(); picture && !reward.sprite.empty()) picture->sprite = reward.sprite;
}
