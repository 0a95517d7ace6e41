#pragma once
// The confirm key (Enter, or the pad's X, as the player binds START / OK) presses the Button on
// this object while it is shown and can be clicked: the briefing's START, a panel's main
// button. A locked button stays locked. One press works one button: the first shown one in
// creation order takes it, so a panel that a press opens is not pressed through as well.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

class ConfirmKey : public sk::Component {
public:
    void onUpdate() override;

    static void describe(sk::Describe<ConfirmKey>& d);
};
