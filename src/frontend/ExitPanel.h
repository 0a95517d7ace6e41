#pragma once
// On the exit confirmation screen: when the screen closes, the medium-rectangle banner that the
// screen shows goes away and the standard banner comes back (when the game has an ad controller).
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

class ExitPanel : public sk::Component {
public:
    void onDisable() override;

    static void describe(sk::Describe<ExitPanel>& d);
};
