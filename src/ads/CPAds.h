#pragma once
// A slot for the medium rectangle. Online it hands its place to the ad controller's medium
// rectangle; offline (or always, with isEnablebool) it rotates its own pictures every 5 s of
// real time. Each step moves on before it shows, so a rotation from the start shows entry 1
// first. A tap opens the link of the picture on display. With no entries it shows no picture
// and opens nothing.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"

#include <string>
#include <vector>

// One picture (a sprite name) and the complete https link it opens.
struct CPAdInfo {
    std::string cpImg;
    std::string linkgame;
    static void describe(sk::Describe<CPAdInfo>& d);
};

class CPAds : public sk::Component {
public:
    bool isEnablebool = false;
    std::vector<CPAdInfo> cpAdsInfo;
    sk::Ref<sk::Image> Adsimg;
    int currentAds = 0;

    void Ads();
    void CustomAdsUnActive();
    void ClickAds();

    void onEnable() override;
    void onDisable() override;
    static void describe(sk::Describe<CPAds>& d);

private:
    sk::Sequence StartAdsCp();
    void rotate();
};
