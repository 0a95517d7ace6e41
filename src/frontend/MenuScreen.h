#pragma once
// One full-screen menu screen; its kind decides which buttons open it and what Back does.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"
#include <array>
#include <string_view>

enum class ScreenType {
    MainMenu,       // re-opened by Back: the garage shows the saved vehicle again
    ModeSelction,   // opened by the garage's Drive
    LevelSelection,
    Shop,           // opened by the garage when the cash is not enough
    Garage,
    Setting,
    Exit,           // opened by Back when the back stack runs empty
    Loading,
    MoreGames,
    VehicleView,
    Dailyreward,
};
// The names content writes its values with (index = value).
constexpr std::array<std::string_view, 11> enumNames(ScreenType) { return {"MainMenu", "ModeSelction", "LevelSelection", "Shop", "Garage", "Setting", "Exit", "Loading", "MoreGames", "VehicleView", "Dailyreward"}; }

class MenuScreen : public sk::Component {
public:
    ScreenType GetScreenName() const { return _ScreenType; }

    static void describe(sk::Describe<MenuScreen>& d);

private:
    ScreenType _ScreenType = ScreenType::MainMenu;
};

