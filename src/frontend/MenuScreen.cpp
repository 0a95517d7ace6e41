/*
 * Lets content set a screen's kind and names the kinds in ScreenType's own order, so a new kind
 * needs its name at the same position.
 */
#include "frontend/MenuScreen.h"

#include "platform/registry/Registry.h"

#include <typeindex>

void MenuScreen::describe(sk::Describe<MenuScreen>& d) { d.field("_ScreenType", &MenuScreen::_ScreenType); }

void registerScreenTypeNames() {
    sk::codec::setEnumNames(typeid(ScreenType), {"MainMenu", "ModeSelction", "LevelSelection", "Shop", "Garage", "Setting",
                                                 "Exit", "Loading", "MoreGames", "VehicleView", "Dailyreward"});
}
