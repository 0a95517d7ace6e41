#pragma once
// Hides its own object a moment after the object is shown. The start display and the fade of
// an event are shown by the gameplay controller and never hidden by it; this puts them away.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

class HideAfter : public sk::Component {
public:
    float delay = 1.f; // seconds of game time

    void onEnable() override;

    static void describe(sk::Describe<HideAfter>& d);

private:
    sk::Sequence hideLater();
};
