#pragma once
// The offer popups of the main menu: one second after the screen that hosts this panel is first
// shown, one of the offers pops up with the checkpoint chime, chosen at random. One offer per
// visit to the menu: the sound manager's gate (SoundManager.showoffernow) is opened by each new
// host and closed by the offer shown.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

#include <vector>

class OfferPanel : public sk::Component {
public:
    std::vector<sk::Ref<sk::SceneObject>> offerPanel; // the popups; entries 0 to 3 are offered

    void Offer();

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    static void describe(sk::Describe<OfferPanel>& d);
};
