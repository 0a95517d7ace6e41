#pragma once
// The cross-promotion banner: every 3 s of real time it shows the next of its games, a title
// picture and three more. A tap opens the store page of the game on display. With no entries it
// shows nothing new and opens nothing.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"

#include <string>
#include <vector>

// One promoted game: its store package id and its four pictures (sprite names).
struct BannerData {
    std::string packageName;
    std::string gamebg, Image1, Image2, Image3;
    static void describe(sk::Describe<BannerData>& d);
};

class BannerCp : public sk::Component {
public:
    std::vector<BannerData> banner;
    sk::Ref<sk::SceneObject> cpmain;
    sk::Ref<sk::Image> cptitle, Image1, Image2, Image3;
    int cpcount = 0;
    // The store's details-page address, up to and including "?id=".
    std::string StoreDetailsPrefix;

    void GameOpenLink();

    void onEnable() override;
    void onDisable() override;
    static void describe(sk::Describe<BannerCp>& d);

private:
    sk::Sequence CpBannerActive();
};
