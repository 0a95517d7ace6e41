#pragma once
// A level label above a briefing zone: shows "Level N" for the saved level of one event kind
// and turns to face the player.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"

class lookat : public sk::Component {
public:
    sk::Ref<sk::Text> currentlevel;
    bool chk = false;  // checkpoint events
    bool pk = false;   // parking
    bool dif = false;  // drift
    bool dest = false; // destruction

    void onEnable() override;
    void onUpdate() override;

    static void describe(sk::Describe<lookat>& d);
};
