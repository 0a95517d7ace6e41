/*
 * Registers the screen's kind as a field that content can set.
 */
#include "frontend/MenuScreen.h"

#include "platform/registry/Registry.h"

#include <typeindex>

void MenuScreen::describe(sk::Describe<MenuScreen>& d) { d.field("_ScreenType", &MenuScreen::_ScreenType); }

