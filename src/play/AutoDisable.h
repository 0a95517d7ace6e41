#pragma once
// Hides its object `delay` seconds after each time it is shown.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

class AutoDisable : public sk::Component {
public:
    float delay = 2.f;

    void onEnable() override;
    void onDisable() override;
    void DisableIt();

    static void describe(sk::Describe<AutoDisable>& d);
};
