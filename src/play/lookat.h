#pragma once
// A level label above a briefing zone: shows "Level N" for the saved level of one event kind
// ("DRIFT · Level N" with `showKind`, so the sign names the event too) and turns to face the
// player.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"
#include "play/CashCheckpoint.h"

class lookat : public sk::Component {
public:
    sk::Ref<sk::Text> currentlevel;
    bool chk = false;  // checkpoint events
    bool pk = false;   // parking
    bool dif = false;  // drift
    bool dest = false; // destruction
    bool showKind = false; // the kind's name before the level

    void onEnable() override;
    void onUpdate() override;

    static void describe(sk::Describe<lookat>& d);

private:
    Facing facing_;
};
