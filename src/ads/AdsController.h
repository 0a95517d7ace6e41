#pragma once
// The ad controller: the one component through which the game uses the advertising SDK. It owns
// the standard banner, the medium rectangle ("native" in the game's names), two interstitial
// placements and the rewarded video, and switches the cross-promotion objects that stand in for
// the banners. Exactly one exists; it survives scene loads and is reached through Instance().
//
// Every ad operation passes the same gates: the SDK initialised, the device eligible, the
// internet reachable (each operation tests the ones its table entry names). An SDK call that
// fails is logged and the operation does nothing: an ad never stops the game.
#include "base/GameServices.h"
#include "platform/ads/AdSdk.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

#include <memory>
#include <string>
#include <vector>

// The screen anchor of a banner, with the codes the SDK takes.

class AdsController : public sk::Component, public AdService {
public:
    // AdService: what the gameplay flow and the front end ask of the ads.
    void moveBanner(AdAnchor anchor) override { ChangeBannerPosition(anchor); }
    void hideNativeBanner() override { HideBannerNative(); }
    void acceptPolicy() override { PolicyAccepted(); }
    void interstitialWithLoading() override { ShowInterstitialWithLoading(); }

    static sk::Ref<AdsController> _instance;
    // The registered controller, found among the loaded objects or made from the template
    // "AdsController" first. Null only when there is no such template in the run's content.
    static AdsController* Instance(sk::Runtime& runtime);

    bool TestAD = false;
    std::string BannerID, NativeBannerID, InterstitialID, InterstitialIDGP, RewardedVideoID;
    AdAnchor _BannerPostions = AdAnchor::Top;
    AdAnchor _NativeBannerPostions = AdAnchor::Center;
    sk::Ref<sk::SceneObject> _CPBannerAd, _CPNativeAd, _LoadingScreen, _RewardedLoading;

    std::shared_ptr<sk::ads::BannerView> bannerView, bannerViewNative;
    std::shared_ptr<sk::ads::InterstitialAd> interstitial, interstitialGP;
    std::shared_ptr<sk::ads::RewardedAd> rewardedAd;

    sk::CallbackList OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdFailedToShowEvent,
        OnUserEarnedRewardEvent, OnAdClosedEvent;

    std::string _API_Level;
    std::vector<std::string> ExculdeDevicesList;
    std::string DeviceModel;
    bool DeviceInculdeExculde_Flag = true;
    bool isAdmobInitialized = false;
    // The pause between preload requests, made once and reused.
    sk::WaitFor adRequestDealy = sk::wait(0.3f);

    std::string tex = "black";
    bool showBannerAdBG = false, showNativeAdBG = false;
    float height = 0.f, width = 0.f, Native_height = 0.f, Native_width = 0.f;
    float heightPadding = 15.f, widthPadding = 30.f;

    // Set-up (Part of the controller's life: creation, first frame, initialisation).
    void Initialize() {}
    bool IsInternetAvailable() const;
    static int getSDKInt(sk::Runtime& runtime); // throws when the platform cannot tell
    sk::Sequence InitializeFullScreenAds();

    // Banners.
    void ShowBanner();
    // The privacy policy was accepted just now (its key is stored right after): show the banner.
    void PolicyAccepted();
    void HideBanner();
    void ChangeBannerPosition(AdAnchor adPosition);
    void ShowBannerNative();
    void HideBannerNative();
    void ShowBannerCp();
    void HideBannerCp();
    void ShowCPNative();

    // Interstitials.
    void ShowInterstitial();
    void ShowInterstitialGP();
    void ShowInterstitialWithLoading();

    // Rewarded video.
    void ShowRewaredVideo();
    bool IsRewaredVideo();
    void ShowWatchVideoAD(std::string ADNetwork);
    // A rewarded video is on its way (the overlay's wait) or on screen: a new start is ignored.
    bool rewardedBusy() const;

    void onCreate() override;
    void onFirstFrame() override;
    void onGui(sk::Gui& gui) override;

    static void describe(sk::Describe<AdsController>& d);

    // The background box of a banner at an anchor, in screen pixels (origin top left); false
    // when the anchor has no box.
    struct Box {
        float x = 0, y = 0, width = 0, height = 0;
    };
    static bool boxFor(AdAnchor anchor, int screenWidth, int screenHeight, float w, float h, float padW, float padH,
                       Box& out);

private:
    bool CheckExculdeDeviceModel() const;
    void SetUpTestIDs();
    void HandleInitCompleteAction(sk::ads::InitializationStatus status);
    void PrintStatus(const std::string& message) const;
    sk::ads::AdRequest request() const { return {}; }

    void RequestBanner();
    void RequestBannerNative();
    void GetBannerHeightWidth();
    void GetNativeHeightWidth();
    void RequestInterstitial();
    void RequestInterstitialGP();
    void RequestRewardBasedVideo();
    sk::Sequence ShowDelayAd();
    sk::Sequence WatchVideo(std::string ADNetwork);
    bool showRewarded(); // true when the video was handed to the SDK

    bool gatesPass() const { return isAdmobInitialized && DeviceInculdeExculde_Flag && IsInternetAvailable(); }
    // Runs an SDK call; a failure is logged and the call has no effect.
    template <class F>
    bool sdk(const char* operation, F&& call) const;
    // Moves a handler's steps to the main thread (the SDK raises its events on a worker). The
    // poster is made on the main thread and may then be called from any thread; the steps run
    // only while this controller is alive.
    using Steps = std::function<void(AdsController&)>;
    std::function<void(Steps)> mainThreadPoster();
    void onMain(Steps steps) { mainThreadPoster()(std::move(steps)); }
    sk::ads::AdNetwork& network() const;
    void subscribeInterstitial(sk::ads::InterstitialAd& ad, bool gp);
    void playAdSequence(sk::Sequence s) { startSequence(std::move(s)); }
    void showRewardedOverlay(bool on);

    bool policyAccepted() const;
    // Sets the SDK up, once, when the first frame found the device's facts and the policy is accepted.
    void SetUpNetwork();
    bool canSetUp_ = false;
    bool setUpStarted_ = false;
    bool policyAcceptedThisRun_ = false;
    bool rewardGrantedForShow_ = false;
    const sk::ads::RewardedAd* shownRewarded_ = nullptr;
    bool rewardedStarting_ = false;
    bool rewardedShowing_ = false;
};
