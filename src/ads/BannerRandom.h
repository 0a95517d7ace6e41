#pragma once
// A cross-promotion picture drawn at random from its games, again every 3 s of real time while
// randFlag is set (a draw may repeat the game on display). It shows in the image widget on its
// own object; a tap opens the store page of the game on display. No entries: nothing happens.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

#include <string>
#include <vector>

// One promoted game: its picture (a sprite name) and its store package id.
struct AdData {
    std::string NativeAD;
    std::string ADPackageName;
    static void describe(sk::Describe<AdData>& d);
};

class BannerRandom : public sk::Component {
public:
    std::vector<AdData> Ads;
    int rand = 0;
    bool randFlag = true;
    // The store's details-page address, up to and including "?id=".
    std::string StoreDetailsPrefix;

    void RateLinks();

    void onEnable() override;
    static void describe(sk::Describe<BannerRandom>& d);

private:
    sk::Sequence ChangeBanner();
    void draw();
};
