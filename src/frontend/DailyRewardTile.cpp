/*
 * Draws one day of the reward calendar from the values passed in. show() stores the day and state,
 * fills the captions and picture, then sets the background colour and starts or stops the pulse by
 * state. It works out nothing about claims itself, so a tile keeps its last look until show() runs
 * again.
 */
#include "frontend/DailyRewardTile.h"

#include "frontend/RewardCalendar.h"
#include "platform/registry/Registry.h"
#include "platform/tween/Tween.h"

namespace {
constexpr float kPulseScale = 1.1f;
constexpr float kPulseSeconds = 0.75f; // each way
const sk::Color kClaimedColor{1.f, 1.f, 1.f, 1.f};
} // namespace

std::string dayCaption(int day) { return "Day " + std::to_string(day); }

// An amount of 0 or less gives the unit alone, so 0 with "car" reads "car", not "0 car".
std::string rewardCaption(const Reward& r) {
    return r.amount >= 1 ? std::to_string(r.amount) + " " + r.unit : r.unit;
}

void DailyRewardTile::describe(sk::Describe<DailyRewardTile>& d) {
    d.field("background", &DailyRewardTile::background)
        .field("imageReward", &DailyRewardTile::imageReward)
        .field("textDay", &DailyRewardTile::textDay)
        .field("textReward", &DailyRewardTile::textReward)
        .field("imageClaimed", &DailyRewardTile::imageClaimed)
        .field("day", &DailyRewardTile::day)
        .field("state", &DailyRewardTile::state);
}

void DailyRewardTile::show(int dayNumber, const Reward& reward, TileState shownState, const sk::Color& claimColor,
                           const sk::Color& unclaimedColor) {
    day = dayNumber;
    state = shownState;
    sk::setText(textDay, dayCaption(day));
    sk::setText(textReward, rewardCaption(reward));
    // A reward without a sprite leaves the picture already on the tile.
    if (sk::Image* picture = imageReward.get(); picture && !reward.sprite.empty()) picture->sprite = reward.sprite;
    sk::setActive(imageClaimed, state == TileState::Claimed);
    sk::Image* back = background.get();
    switch (state) {
    case TileState::Claimable:
        if (back) back->color = claimColor;
        sk::tween::pulse(object(), kPulseScale, kPulseSeconds);
        break;
    case TileState::NotYet:
    case TileState::Claimed:
        if (back) back->color = state == TileState::Claimed ? kClaimedColor : unclaimedColor;
        // Pausing comes first, then the rewind takes the tile back from whatever size the pulse
        // had reached.
        sk::tween::pause(object());
        sk::tween::rewind(object());
        break;
    }
}
