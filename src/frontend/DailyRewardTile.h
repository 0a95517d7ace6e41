#pragma once
// One day of the reward calendar's window: its caption "Day N", the reward's picture and
// amount, a background whose colour tells the day's state, and a check mark on claimed days.
// The window sets it; a claimable tile pulses.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"
#include <array>
#include <string_view>

struct Reward;

enum class TileState { NotYet, Claimable, Claimed };
// The names content writes its values with (index = value).
constexpr std::array<std::string_view, 3> enumNames(TileState) { return {"NotYet", "Claimable", "Claimed"}; }

class DailyRewardTile : public sk::Component {
public:
    sk::Ref<sk::Image> background, imageReward;
    sk::Ref<sk::Text> textDay, textReward;
    sk::Ref<sk::SceneObject> imageClaimed; // the check mark, shown on claimed days

    int day = 0;                          // set by the window: 1 for the first day
    TileState state = TileState::NotYet;  // set by the window

    // Shows `reward` as day `dayNumber` in `shownState`: claimable tiles take the claim colour
    // and pulse; the others stop pulsing and go back to their size, claimed ones turn white.
    void show(int dayNumber, const Reward& reward, TileState shownState, const sk::Color& claimColor,
              const sk::Color& unclaimedColor);

    static void describe(sk::Describe<DailyRewardTile>& d);
};

// The tile's caption and reward texts.
std::string dayCaption(int day);           // "Day 3"
std::string rewardCaption(const Reward& r); // "250 cash", or the unit alone when there is no amount
