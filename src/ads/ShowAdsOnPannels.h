#pragma once
// Ads tied to a panel: whenever the panel shows, its buttons lock, the loading overlay comes up,
// the second interstitial placement plays, then the medium rectangle and the cross-promotion
// banner come and the buttons unlock. Hiding the panel takes those banners away again.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"

#include <vector>

class ShowAdsOnPannels : public sk::Component {
public:
    bool IsNative = true;
    bool IsCpBanner = true;
    float _waitPlayAds = 2.f;
    std::vector<sk::Ref<sk::Button>> _buttons;

    void IsInteractableButton(bool status); // locked, each button knows when it unlocks

    void onEnable() override;
    void onDisable() override;
    static void describe(sk::Describe<ShowAdsOnPannels>& d);

private:
    sk::Sequence ShowAd();
    bool running_ = false;
};
