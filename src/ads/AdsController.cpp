/*
 * Creates the one ad controller, sets up the ad SDK and turns game requests into SDK calls for
 * banners, interstitials and rewarded video. The first frame works out whether the device is
 * eligible; once the policy is accepted the SDK is initialised, and its completion starts a
 * staggered preload of each placement. SDK events pass through mainThreadPoster(), which runs
 * their steps on the main thread against a live controller. A show call uses a loaded ad, or else
 * asks for a new one, and a closed full-screen ad requests its successor. SDK calls go through
 * sdk(), so a thrown error becomes a log line.
 */
#include "ads/AdsController.h"

#include "base/SavedKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

sk::Ref<AdsController> AdsController::_instance;

namespace {

using sk::ads::AdError;
using sk::ads::AdValue;

// The cast carries the number across unchanged, so AdAnchor and the SDK's AdPosition must keep the
// same codes. Reordering either enum would move banners without a compile error.
sk::ads::AdPosition positionOf(AdAnchor a) { return static_cast<sk::ads::AdPosition>(static_cast<int>(a)); }

std::string paidText(const char* what, const AdValue& v) {
    return std::string(what) + " (currency: " + v.currencyCode + ", value: " + std::to_string(v.value);
}

// std::to_string writes six decimals, so the text has a point, and the point ends the stripping of
// zeros: 100 becomes "100.000000", then "100.", then "100", keeping its own zeros. Amounts too
// small for six decimals read "0".
std::string decimal(double amount) {
    std::string s = std::to_string(amount);
    // 10.000000 reads 10; 2.500000 reads 2.5.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

} // namespace

// The strings are names in their own right and need not match the C++ ones: "_instance" and
// "Instance" both bind to the same static field. Renaming a member here does not change the name
// it is registered under.
void AdsController::describe(sk::Describe<AdsController>& d) {
    d.staticField("_instance", &AdsController::_instance)
        .staticField("Instance", &AdsController::_instance)
        .field("TestAD", &AdsController::TestAD)
        .field("BannerID", &AdsController::BannerID)
        .field("NativeBannerID", &AdsController::NativeBannerID)
        .field("InterstitialID", &AdsController::InterstitialID)
        .field("InterstitialIDGP", &AdsController::InterstitialIDGP)
        .field("RewardedVideoID", &AdsController::RewardedVideoID)
        .field("_BannerPostions", &AdsController::_BannerPostions)
        .field("_NativeBannerPostions", &AdsController::_NativeBannerPostions)
        .field("_CPBannerAd", &AdsController::_CPBannerAd)
        .field("_CPNativeAd", &AdsController::_CPNativeAd)
        .field("_LoadingScreen", &AdsController::_LoadingScreen)
        .field("_RewardedLoading", &AdsController::_RewardedLoading)
        .field("OnAdLoadedEvent", &AdsController::OnAdLoadedEvent)
        .field("OnAdFailedToLoadEvent", &AdsController::OnAdFailedToLoadEvent)
        .field("OnAdOpeningEvent", &AdsController::OnAdOpeningEvent)
        .field("OnAdFailedToShowEvent", &AdsController::OnAdFailedToShowEvent)
        .field("OnUserEarnedRewardEvent", &AdsController::OnUserEarnedRewardEvent)
        .field("OnAdClosedEvent", &AdsController::OnAdClosedEvent)
        .field("_API_Level", &AdsController::_API_Level)
        .field("ExculdeDevicesList", &AdsController::ExculdeDevicesList)
        .field("DeviceModel", &AdsController::DeviceModel)
        .field("DeviceInculdeExculde_Flag", &AdsController::DeviceInculdeExculde_Flag)
        .field("isAdmobInitialized", &AdsController::isAdmobInitialized)
        .field("tex", &AdsController::tex)
        .field("showBannerAdBG", &AdsController::showBannerAdBG)
        .field("showNativeAdBG", &AdsController::showNativeAdBG)
        .field("height", &AdsController::height)
        .field("width", &AdsController::width)
        .field("Native_height", &AdsController::Native_height)
        .field("Native_width", &AdsController::Native_width)
        .field("heightPadding", &AdsController::heightPadding)
        .field("widthPadding", &AdsController::widthPadding)
        .method("Initialize", &AdsController::Initialize)
        .method("ShowBanner", &AdsController::ShowBanner)
        .method("HideBanner", &AdsController::HideBanner)
        .method("ChangeBannerPosition", &AdsController::ChangeBannerPosition)
        .method("ShowBannerNative", &AdsController::ShowBannerNative)
        .method("HideBannerNative", &AdsController::HideBannerNative)
        .method("ShowBannerCp", &AdsController::ShowBannerCp)
        .method("HideBannerCp", &AdsController::HideBannerCp)
        .method("ShowCPNative", &AdsController::ShowCPNative)
        .method("ShowInterstitial", &AdsController::ShowInterstitial)
        .method("ShowInterstitialGP", &AdsController::ShowInterstitialGP)
        .method("ShowInterstitialWithLoading", &AdsController::ShowInterstitialWithLoading)
        .method("ShowRewaredVideo", &AdsController::ShowRewaredVideo)
        .method("ShowWatchVideoAD", &AdsController::ShowWatchVideoAD);
}

// --- lookup and creation ------------------------------------------------------------------------

AdsController* AdsController::Instance(sk::Runtime& runtime) {
    // A reference to a destroyed controller counts as none, so the search below runs again and
    // replaces it.
    if (AdsController* c = _instance.get(); c && !c->isDestroyed()) return c;
    if (AdsController* found = runtime.scene().findComponent<AdsController>(true)) {
        _instance = sk::refTo(found);
        return found;
    }
    // This text is reported as it stands when the runtime has no template loader; otherwise the
    // loader can overwrite it with its own reason.
    std::string error = "no content";
    sk::TemplateRef t = runtime.templateLoader ? runtime.templateLoader("AdsController", error) : nullptr;
    if (!t) {
        const std::string message = "AdsController: the template \"AdsController\" could not be loaded: " + error;
        sk::Log::write(message);
        // Broken content is said on the standard error as well, log switch or not; once a run.
        static std::string told;
        // Only the last message is remembered, so repeated calls that fail for the same reason
        // print one line, while the log above gets each of them.
        if (message != told) {
            told = message;
            std::fprintf(stderr, "skidline: ads are off: %s\n", message.c_str());
        }
        // Callers must test for null. Nothing about the failure is cached, so the next call
        // searches and loads again.
        return nullptr;
    }
    sk::SceneObject* copy = runtime.scene().instantiate(*t, glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
    AdsController* made = copy ? copy->getComponent<AdsController>() : nullptr;
    if (!made) {
        sk::Log::write("AdsController: the template \"AdsController\" has no AdsController");
        // A copy without the component is removed again, otherwise each failed call would leave
        // another stray object in the scene.
        if (copy) runtime.scene().destroy(copy);
        return nullptr;
    }
    _instance = sk::refTo(made);
    return made;
}

// Keeps the controller single: the first live one stays registered and a later one destroys its
// own object. The early return matters, because going on would point _instance at the object that
// is being removed.
void AdsController::onCreate() {
    if (AdsController* first = _instance.get(); first && first != this && !first->isDestroyed()) {
        PrintStatus("AdsController: one is registered already; the new one removes itself");
        object().scene()->destroy(&object());
        return;
    }
    _instance = sk::refTo(this);
    // The object has to outlive scene changes, since the loaded ads, the SDK state and the
    // subscribers of the ad events all hang on this one component.
    object().keepOnLoad = true;
}

// Turns a missing level into an exception, so a caller cannot mistake it for a real number;
// onFirstFrame() catches it and leaves ads off.
int AdsController::getSDKInt(sk::Runtime& runtime) {
    // The bridge to the platform class "android.os.Build$VERSION", static field "SDK_INT".
    const auto level = runtime.app().platformSdkLevel;
    if (!level) throw std::runtime_error("android.os.Build$VERSION.SDK_INT could not be read");
    return *level;
}

// Gathers the device's facts, decides eligibility and only then opens the way to SDK set-up. The
// order counts: CheckExculdeDeviceModel() reads _API_Level and DeviceModel, so both must be filled
// in before it is called. In test mode the level is not read here and test unit ids are used.
void AdsController::onFirstFrame() {
    if (TestAD) {
        SetUpTestIDs();
    } else {
        try {
            _API_Level = std::to_string(getSDKInt(runtime()));
        } catch (const std::exception& e) {
            // Without the level nothing else is set up: no eligibility, no SDK, no ads this run.
            PrintStatus(std::string("AdsController: ") + e.what() + "; ads stay off");
            // Leaving here keeps canSetUp_ false, so a later PolicyAccepted() cannot start the SDK
            // either and the gates stay closed.
            return;
        }
    }
    DeviceModel = runtime().app().deviceModel;
    // The flag is true for an eligible device, hence the negation of the exclusion test.
    DeviceInculdeExculde_Flag = !CheckExculdeDeviceModel();
    canSetUp_ = true;
    // Consent first: the network is set up once the privacy policy is accepted, not before.
    if (policyAccepted()) SetUpNetwork();
    else PrintStatus("AdsController: ads wait for the privacy policy");
}

// Reached both from the first frame and from PolicyAccepted(), in either order. It does nothing
// until the first frame has set canSetUp_, and setUpStarted_ lets just one call through, so the
// SDK is initialised once and the preload is not doubled.
void AdsController::SetUpNetwork() {
    if (!canSetUp_ || setUpStarted_) return;
    setUpStarted_ = true;
    // Every device initialises the SDK, eligible or not.
    sk::Ref<AdsController> self = sk::refTo(this);
    // The callback holds a reference object instead of a bare this, and looks the controller up
    // when it fires, because initialisation may finish after the controller has gone.
    network().initialize([self](sk::ads::InitializationStatus status) {
        // Worker thread: only the log line here, the rest on the main thread.
        if (AdsController* c = self.get()) c->HandleInitCompleteAction(status);
    });
}

// Replaces the configured ids, so it has to run before the first request reads them. The standard
// banner and the medium rectangle share one unit id here and differ only in the size asked for.
void AdsController::SetUpTestIDs() {
    BannerID = "ca-app-pub-3940256099942544/6300978111";
    NativeBannerID = "ca-app-pub-3940256099942544/6300978111";
    InterstitialID = "ca-app-pub-3940256099942544/1033173712";
    RewardedVideoID = "ca-app-pub-3940256099942544/5224354917";
}

// Both reasons for exclusion apply to level "27" alone: a model on the list, or system memory
// below 600. A listed model on level "28" is eligible whatever its memory, and a level "27" device
// with exactly 600 that is not listed is eligible too.
bool AdsController::CheckExculdeDeviceModel() const {
    for (const std::string& model : ExculdeDevicesList)
        if (DeviceModel == model && _API_Level == "27") return true;
    return _API_Level == "27" && runtime().app().systemMemorySize < 600;
}

bool AdsController::IsInternetAvailable() const {
    return runtime().app().internetReachability != sk::NetworkReachability::NotReachable;
}

void AdsController::HandleInitCompleteAction(sk::ads::InitializationStatus) {
    PrintStatus("Initialization complete.");
    // Opening the gate and starting the preload happen together on the main thread, with the flag
    // first: the requests in the sequence test isAdmobInitialized and would all return at once
    // without it.
    onMain([](AdsController& c) {
        c.PrintStatus("Initialization complete.");
        c.isAdmobInitialized = true;
        c.startSequence(c.InitializeFullScreenAds());
    });
}

// Spreads the first requests out instead of sending them together: with a delay of 0.3 they fall
// at about 0.3, 0.6, 0.9, 1.2 and 1.5 after the start. Each request tests the gates itself, so
// losing the connection for a moment skips that placement and the rest still go ahead.
sk::Sequence AdsController::InitializeFullScreenAds() {
    co_await adRequestDealy;
    RequestBanner();
    co_await adRequestDealy;
    RequestInterstitial();
    co_await adRequestDealy;
    RequestRewardBasedVideo();
    co_await adRequestDealy;
    RequestInterstitialGP();
    co_await adRequestDealy;
    RequestBannerNative();
    // The medium rectangle is preloaded for later use, so it is hidden straight after its request,
    // before its ad can appear. This call also ends in ShowBanner(), which requests the standard
    // banner again if the first step left none.
    HideBannerNative();
}

void AdsController::PrintStatus(const std::string& message) const { sk::Log::write(message); }

sk::ads::AdNetwork& AdsController::network() const { return sk::ads::AdNetwork::of(runtime()); }

// Runs the call at once on the caller's thread, which is why the lambdas passed in may capture
// locals by reference. True means only that nothing was thrown, not that an ad loaded or appeared.
// Only exceptions derived from std::exception are caught; others pass through.
template <class F>
bool AdsController::sdk(const char* operation, F&& call) const {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        PrintStatus(std::string("Ad SDK: ") + operation + " failed: " + e.what());
        return false;
    }
}

// Returns a function that SDK handlers copy and keep. The controller is looked up when the steps
// run, not when they are posted, so an event still queued when the controller is destroyed is
// dropped. The executor is held by reference and must outlive the copies.
std::function<void(AdsController::Steps)> AdsController::mainThreadPoster() {
    sk::Ref<AdsController> self = sk::refTo(this);
    sk::MainThreadExecutor& exec = network().executor();
    return [self, &exec](Steps steps) {
        exec.post([self, steps = std::move(steps)] {
            if (AdsController* c = self.get(); c && !c->isDestroyed()) steps(*c);
        });
    };
}

// --- banners ----------------------------------------------------------------------------------

void AdsController::RequestBanner() {
    if (!gatesPass()) return;
    // The old view is destroyed explicitly before its reference is dropped, so two standard
    // banners are not on screen together while the new one loads.
    if (bannerView) {
        bannerView->destroy();
        bannerView.reset();
    }
    sk::ads::AdNetwork& net = network();
    sdk("RequestBanner", [&] {
        auto view = net.createBanner(BannerID, sk::ads::AdSize::Banner(), positionOf(_BannerPostions));
        // The member is set before loadAd(), because the handlers reach the view through
        // c.bannerView and not through a captured pointer. Capturing the view in its own handlers
        // would make it keep itself alive.
        bannerView = view;
        auto post = mainThreadPoster();
        view->OnAdLoaded.subscribe([post] {
            post([](AdsController& c) {
                c.GetBannerHeightWidth();
                // The SDK shows a fresh view by itself: its box comes with it (a view hidden
                // before its ad loaded stays hidden, and so does its box).
                c.showBannerAdBG = c.bannerView && c.bannerView->visible();
                c.PrintStatus("Banner ad loaded.");
                c.OnAdLoadedEvent.invoke();
                // This asks for the stored policy key itself, not policyAccepted(), so a banner
                // that arrives while the key is absent is hidden again along with its box.
                if (!c.runtime().prefs().hasKey(keys::Policy)) c.HideBanner();
            });
        });
        view->OnAdFailedToLoad.subscribe([post](AdError e) {
            post([e](AdsController& c) {
                c.showBannerAdBG = false;
                c.PrintStatus("Banner ad failed to load with error: " + e.text());
                c.OnAdFailedToLoadEvent.invoke();
            });
        });
        view->OnAdOpening.subscribe([post] {
            post([](AdsController& c) {
                c.GetBannerHeightWidth();
                c.showBannerAdBG = true;
                c.PrintStatus("Banner ad opening.");
                c.OnAdOpeningEvent.invoke();
                if (!c.runtime().prefs().hasKey(keys::Policy)) c.HideBanner();
            });
        });
        view->OnAdClosed.subscribe([post] {
            post([](AdsController& c) {
                c.showBannerAdBG = false;
                c.PrintStatus("Banner ad closed.");
                c.OnAdClosedEvent.invoke();
            });
        });
        view->OnAdPaid.subscribe([post](AdValue v) {
            post([v](AdsController& c) { c.PrintStatus(paidText("Banner ad received a paid event.", v)); });
        });
        view->loadAd(request());
    });
}

// Works like RequestBanner() with the medium rectangle's id, size and anchor. Its handlers leave
// showNativeAdBG alone; that flag is switched by ShowBannerNative() and HideBannerNative().
void AdsController::RequestBannerNative() {
    if (!gatesPass()) return;
    if (bannerViewNative) {
        bannerViewNative->destroy();
        bannerViewNative.reset();
    }
    sk::ads::AdNetwork& net = network();
    sdk("RequestBannerNative", [&] {
        auto view = net.createBanner(NativeBannerID, sk::ads::AdSize::MediumRectangle(), positionOf(_NativeBannerPostions));
        bannerViewNative = view;
        auto post = mainThreadPoster();
        view->OnAdLoaded.subscribe([post] {
            post([](AdsController& c) {
                c.GetNativeHeightWidth();
                c.PrintStatus("Nativebanner ad loaded.");
                c.OnAdLoadedEvent.invoke();
            });
        });
        view->OnAdFailedToLoad.subscribe([post](AdError e) {
            post([e](AdsController& c) {
                c.PrintStatus("Nativebanner ad failed to load with error: " + e.text());
                c.OnAdFailedToLoadEvent.invoke();
            });
        });
        view->OnAdOpening.subscribe([post] {
            post([](AdsController& c) {
                c.GetNativeHeightWidth();
                c.PrintStatus("Nativebanner ad opening.");
                c.OnAdOpeningEvent.invoke();
            });
        });
        view->OnAdClosed.subscribe([post] {
            post([](AdsController& c) {
                c.PrintStatus("Nativebanner ad closed.");
                c.OnAdClosedEvent.invoke();
            });
        });
        view->OnAdPaid.subscribe([post](AdValue v) {
            post([v](AdsController& c) { c.PrintStatus(paidText("Banner ad received a paid event.", v)); });
        });
        view->loadAd(request());
    });
}

// Sizes come from the view in real pixels, the unit onGui() draws in. Without a view the previous
// values stay.
void AdsController::GetBannerHeightWidth() {
    if (!bannerView) return;
    height = bannerView->getHeightInPixels();
    width = bannerView->getWidthInPixels();
}

void AdsController::GetNativeHeightWidth() {
    if (!bannerViewNative) return;
    Native_height = bannerViewNative->getHeightInPixels();
    Native_width = bannerViewNative->getWidthInPixels();
}

// The flag goes first because the policy key is stored only after this call, and ShowBanner()
// would otherwise refuse. If the SDK is still initialising, ShowBanner() stops at the gates and
// the preload brings the banner up later.
void AdsController::PolicyAccepted() {
    policyAcceptedThisRun_ = true;
    SetUpNetwork(); // before the controller's first frame, that frame sets it up
    ShowBanner();
}

bool AdsController::policyAccepted() const {
    return policyAcceptedThisRun_ || runtime().prefs().hasKey(keys::Policy);
}

// Shows the existing view or, when there is none, requests one, which appears by itself once
// loaded. Calling it repeatedly is harmless to a live view, since it is shown again and not
// reloaded.
void AdsController::ShowBanner() {
    if (!gatesPass()) return;
    // No banner before the privacy policy is accepted, whoever asks (the preload's last step
    // asks for it on a first launch too).
    if (!policyAccepted()) return;
    if (bannerView) {
        showBannerAdBG = true;
        sdk("ShowBanner", [&] { bannerView->show(); });
    } else {
        RequestBanner();
    }
}

void AdsController::HideBanner() {
    // Hiding needs no network, so a live banner can always give way (to the cross-promotion,
    // to the medium rectangle) also while offline.
    if (!isAdmobInitialized || !DeviceInculdeExculde_Flag) return;
    showBannerAdBG = false;
    if (bannerView) sdk("HideBanner", [&] { bannerView->hide(); });
}

// The anchor is stored even when no view exists, so the next RequestBanner() starts there. onGui()
// reads the same field, which keeps the background box with the banner.
void AdsController::ChangeBannerPosition(AdAnchor adPosition) {
    _BannerPostions = adPosition;
    if (isAdmobInitialized && bannerView)
        sdk("ChangeBannerPosition", [&] { bannerView->setPosition(positionOf(adPosition)); });
}

// Puts the medium rectangle on screen in place of the standard banner. When the SDK is not ready,
// the device is excluded or there is no internet, the cross-promotion object takes its place.
void AdsController::ShowBannerNative() {
    if (!isAdmobInitialized || !DeviceInculdeExculde_Flag) {
        sk::setActive(_CPNativeAd, true);
        return;
    }
    if (IsInternetAvailable()) {
        if (bannerViewNative) {
            // The box is switched on only if the SDK accepted the show call, so a failed call does
            // not leave the flag set.
            if (sdk("ShowBannerNative", [&] { bannerViewNative->show(); })) showNativeAdBG = true;
        } else {
            RequestBannerNative();
        }
        HideBanner();
    } else {
        sk::setActive(_CPNativeAd, true);
    }
}

// The cross-promotion object and the box are switched off before the gates are tested, because
// ShowBannerNative() can bring the object up while the SDK is unavailable. The standard banner
// then returns through ShowBanner(), subject to its own checks.
void AdsController::HideBannerNative() {
    sk::setActive(_CPNativeAd, false);
    showNativeAdBG = false;
    if (!isAdmobInitialized || !DeviceInculdeExculde_Flag) return;
    if (bannerViewNative) sdk("HideBannerNative", [&] { bannerViewNative->hide(); });
    ShowBanner();
}

// The standard banner gives way first, then the cross-promotion object appears; HideBannerCp() is
// the counterpart and asks for the banner back.
void AdsController::ShowBannerCp() {
    HideBanner();
    sk::setActive(_CPBannerAd, true);
}

void AdsController::HideBannerCp() {
    ShowBanner();
    sk::setActive(_CPBannerAd, false);
}

void AdsController::ShowCPNative() { sk::setActive(_CPNativeAd, true); }

// Padding is added once to each dimension and split evenly about a centred banner, while at an
// edge it extends only inwards. For a 1080 by 1920 screen, a 320 by 50 banner and padding 30 and
// 15, Bottom gives x = 540 - 160 - 15 = 365, y = 1920 - 50 - 15 = 1855, width 350 and height 65.
bool AdsController::boxFor(AdAnchor anchor, int sw, int sh, float w, float h, float padW, float padH, Box& out) {
    const float halfScreen = static_cast<float>(sw / 2);
    const float fw = static_cast<float>(sw), fh = static_cast<float>(sh);
    out.width = w + padW;
    out.height = h + padH;
    switch (anchor) {
    case AdAnchor::Top: out.x = halfScreen - 0.5f * w - 0.5f * padW; out.y = 0.f; return true;
    case AdAnchor::Bottom: out.x = halfScreen - 0.5f * w - 0.5f * padW; out.y = fh - h - padH; return true;
    case AdAnchor::TopLeft: out.x = 0.f; out.y = 0.f; return true;
    case AdAnchor::TopRight: out.x = fw - w - padW; out.y = 0.f; return true;
    case AdAnchor::BottomLeft: out.x = 0.f; out.y = fh - h - padH; return true;
    case AdAnchor::BottomRight: out.x = fw - w - padW; out.y = fh - h - padH; return true;
    // Anchors without a case, Center among them, have no box. Width and height in out are already
    // written by then, so callers must go by the return value.
    default: return false;
    }
}

void AdsController::onGui(sk::Gui& gui) {
    // Screen size is read on each call, so the boxes follow a resized window just as the banner
    // sizes below do.
    const int sw = runtime().app().screenWidth, sh = runtime().app().screenHeight;
    Box box;
    // A window can change size (and the banners' pixel size with it) after the ads loaded.
    if (bannerView && bannerView->visible()) GetBannerHeightWidth();
    if (bannerViewNative && bannerViewNative->visible()) GetNativeHeightWidth();
    // A box only behind a banner that is on screen: never an empty box.
    if (showBannerAdBG && bannerView && bannerView->visible() &&
        boxFor(_BannerPostions, sw, sh, width, height, widthPadding, heightPadding, box))
        gui.drawTexture(box.x, box.y, box.width, box.height, tex);
    // The same Box is reused: boxFor() fills in all four members whenever it returns true, so
    // nothing from the standard banner's box carries over.
    if (showNativeAdBG && bannerViewNative && bannerViewNative->visible() &&
        boxFor(_NativeBannerPostions, sw, sh, Native_width, Native_height, widthPadding, heightPadding, box))
        gui.drawTexture(box.x, box.y, box.width, box.height, tex);
}

// --- interstitials ----------------------------------------------------------------------------

void AdsController::subscribeInterstitial(sk::ads::InterstitialAd& ad, bool gp) {
    // Both placements share these handlers. The gp flag matters only on closing, where it picks
    // which placement is loaded again.
    auto post = mainThreadPoster();
    ad.OnAdLoaded.subscribe([post] {
        post([](AdsController& c) {
            c.PrintStatus("Interstitial ad loaded.");
            c.OnAdLoadedEvent.invoke();
        });
    });
    ad.OnAdFailedToLoad.subscribe([post](AdError e) {
        post([e](AdsController& c) {
            c.PrintStatus("Interstitial ad failed to load with error: " + e.text());
            c.OnAdFailedToLoadEvent.invoke();
        });
    });
    ad.OnAdOpening.subscribe([post] {
        post([](AdsController& c) {
            c.PrintStatus("Interstitial ad opening.");
            c.OnAdOpeningEvent.invoke();
        });
    });
    ad.OnAdClosed.subscribe([post, gp] {
        post([gp](AdsController& c) {
            c.PrintStatus("Interstitial ad closed.");
            c.OnAdClosedEvent.invoke();
            // The next one is asked for once this closing has been handled.
            c.onMain([gp](AdsController& ctl) { gp ? ctl.RequestInterstitialGP() : ctl.RequestInterstitial(); });
        });
    });
    ad.OnAdFailedToLoad.subscribe([post](AdError) {
        post([](AdsController& c) { c.PrintStatus("Interstitial ad failed to show."); });
    });
    ad.OnAdPaid.subscribe([post](AdValue v) {
        post([v](AdsController& c) { c.PrintStatus(paidText("Interstitial ad received a paid event.", v)); });
    });
}

// Replaces the held interstitial with a fresh one. ShowInterstitial() asks for this only when no
// loaded ad is at hand, and the closing handler when the old one is used up, so an ad that is
// ready is not thrown away by them.
void AdsController::RequestInterstitial() {
    if (!gatesPass()) return;
    // A load on its way is left to finish: frequent show calls never starve it.
    if (interstitial && interstitial->isLoading()) return;
    if (interstitial) {
        interstitial->destroy();
        interstitial.reset();
    }
    sdk("RequestInterstitial", [&] {
        interstitial = network().createInterstitial(InterstitialID);
        // Handlers are attached before loadAd(), so no load event can come before there is someone
        // to hear it.
        subscribeInterstitial(*interstitial, false);
        interstitial->loadAd(request());
    });
}

void AdsController::RequestInterstitialGP() {
    if (!gatesPass()) return;
    if (interstitialGP && interstitialGP->isLoading()) return;
    if (interstitialGP) {
        interstitialGP->destroy();
        interstitialGP.reset();
    }
    sdk("RequestInterstitialGP", [&] {
        interstitialGP = network().createInterstitial(InterstitialIDGP);
        // Passing true makes the closing of this ad reload interstitialGP and not the other
        // placement.
        subscribeInterstitial(*interstitialGP, true);
        interstitialGP->loadAd(request());
    });
}

// A call that finds no loaded ad shows nothing, now or later: it only queues a request, so that a
// later call can succeed. RequestInterstitial() ignores the request if a load is already running.
void AdsController::ShowInterstitial() {
    if (!gatesPass()) return;
    if (interstitial && interstitial->isLoaded()) {
        sdk("ShowInterstitial", [&] { interstitial->show(); });
        return;
    }
    PrintStatus("Interstitial ad is not ready yet.");
    onMain([](AdsController& c) { c.RequestInterstitial(); });
}

void AdsController::ShowInterstitialGP() {
    if (!gatesPass()) return;
    if (interstitialGP && interstitialGP->isLoaded()) {
        sdk("ShowInterstitialGP", [&] { interstitialGP->show(); });
        return;
    }
    PrintStatus("Interstitial ad is not ready yet.");
    onMain([](AdsController& c) { c.RequestInterstitialGP(); });
}

void AdsController::ShowInterstitialWithLoading() { startSequence(ShowDelayAd()); }

// The loading screen goes up at once, the ad is asked for after 2 seconds, and the screen comes
// down 4 seconds after that, 6 in all. The timing does not depend on the ad: the screen is also
// removed on schedule when nothing was ready to show.
sk::Sequence AdsController::ShowDelayAd() {
    sk::setActive(_LoadingScreen, true);
    co_await sk::waitRealtime(2.f);
    ShowInterstitial();
    co_await sk::waitRealtime(4.f);
    sk::setActive(_LoadingScreen, false);
}

// --- rewarded video ---------------------------------------------------------------------------

void AdsController::RequestRewardBasedVideo() {
    if (!gatesPass()) return;
    // A video on its way or on screen is never replaced: the one watched must pay.
    if (rewardedAd && (rewardedAd->isLoading() || rewardedShowing_)) return;
    // The ad being replaced is released first, so a late event of it can grant nothing.
    if (rewardedAd) {
        rewardedAd->destroy();
        rewardedAd.reset();
    }
    sdk("RequestRewardBasedVideo", [&] {
        auto ad = network().createRewarded(RewardedVideoID);
        rewardedAd = ad;
        // The handlers are stored inside the ad, so they hold it weakly; a shared pointer here
        // would form a cycle and the ad would never be freed.
        std::weak_ptr<sk::ads::RewardedAd> weakAd = ad;
        // Steps of an event of this ad; they do nothing once the ad has been replaced.
        auto post = [main = mainThreadPoster(), weakAd](Steps steps) {
            // The comparison is made on the main thread when the steps run. An event raised before
            // a replacement but handled after it therefore finds a different rewardedAd and is
            // dropped.
            main([weakAd, steps = std::move(steps)](AdsController& c) {
                if (auto a = weakAd.lock(); a && c.rewardedAd == a) steps(c);
            });
        };
        ad->OnAdLoaded.subscribe([post] {
            post([](AdsController& c) {
                c.PrintStatus("Reward ad loaded.");
                c.OnAdLoadedEvent.invoke();
            });
        });
        ad->OnAdFailedToLoad.subscribe([post](AdError) {
            post([](AdsController& c) {
                c.PrintStatus("Reward ad failed to load.");
                c.OnAdFailedToLoadEvent.invoke();
            });
        });
        ad->OnAdOpening.subscribe([post] {
            post([](AdsController& c) {
                c.PrintStatus("Reward ad opening.");
                c.OnAdOpeningEvent.invoke();
            });
        });
        ad->OnAdFailedToShow.subscribe([post](AdError e) {
            post([e](AdsController& c) {
                // Clearing the flag here and in the closing handler is what lets another video
                // start; while it is set, showRewarded() and RequestRewardBasedVideo() both turn
                // callers away.
                c.rewardedShowing_ = false;
                c.showRewardedOverlay(false);
                c.PrintStatus("Reward ad failed to show with error: " + e.text());
                c.OnAdFailedToShowEvent.invoke();
            });
        });
        ad->OnAdClosed.subscribe([post] {
            post([](AdsController& c) {
                c.rewardedShowing_ = false;
                c.showRewardedOverlay(false);
                c.PrintStatus("Reward ad closed.");
                c.OnAdClosedEvent.invoke();
                // The next one is asked for once this closing has been handled.
                c.onMain([](AdsController& ctl) { ctl.RequestRewardBasedVideo(); });
            });
        });
        ad->OnUserEarnedReward.subscribe([post](sk::ads::Reward r) {
            post([r](AdsController& c) {
                c.showRewardedOverlay(false);
                c.PrintStatus("User earned Reward ad reward: " + decimal(r.amount));
                // One grant per shown video, whatever the network reports.
                if (c.rewardGrantedForShow_ || c.shownRewarded_ != c.rewardedAd.get()) return;
                // Set before the subscribers are called, so a second reward event for the same
                // showing stops at the test above. Two reports for one video give one grant, and
                // the next showRewarded() clears the flag for the next video.
                c.rewardGrantedForShow_ = true;
                c.OnUserEarnedRewardEvent.invoke();
            });
        });
        ad->OnAdPaid.subscribe([post](AdValue v) {
            post([v](AdsController& c) { c.PrintStatus(paidText("Rewarded ad received a paid event.", v)); });
        });
        ad->loadAd(request());
    });
}

void AdsController::showRewardedOverlay(bool on) { sk::setActive(_RewardedLoading, on); }

// Tests the gates, refuses a second video, and hands a loaded ad to the SDK. With no loaded ad it
// queues a request and still returns false, so the caller has to take down any overlay it put up.
bool AdsController::showRewarded() {
    if (!isAdmobInitialized || !DeviceInculdeExculde_Flag) return false;
    if (!IsInternetAvailable()) return false;
    if (rewardedShowing_) return false; // one video at a time
    if (rewardedAd && rewardedAd->isLoaded()) {
        // The grant state is reset before show(), so a reward for this showing is not measured
        // against the previous one.
        rewardGrantedForShow_ = false;
        // The raw pointer is only compared with the current ad, never followed, so it does no harm
        // once that ad has been freed.
        shownRewarded_ = rewardedAd.get();
        // The flag stays false when show() throws. Otherwise no closing event would come to clear
        // it, and further videos would be refused.
        rewardedShowing_ = sdk("ShowRewaredVideo", [&] { rewardedAd->show(); });
        return rewardedShowing_;
    }
    PrintStatus("Rewarded ad is not ready yet.");
    onMain([](AdsController& c) { c.RequestRewardBasedVideo(); });
    return false;
}

void AdsController::ShowRewaredVideo() { showRewarded(); }

// Asking has a side effect: when no ad object exists at all, a load is queued, so a later call may
// answer true. An ad that exists but is still loading gives false without a new request.
bool AdsController::IsRewaredVideo() {
    if (!isAdmobInitialized || !IsInternetAvailable()) return false;
    if (rewardedAd) return rewardedAd->isLoaded();
    PrintStatus("Rewarded ad is not ready yet.");
    onMain([](AdsController& c) { c.RequestRewardBasedVideo(); });
    return false;
}

// Covers both stages of one start: the wait under the overlay and the video on screen.
bool AdsController::rewardedBusy() const { return rewardedStarting_ || rewardedShowing_; }

void AdsController::ShowWatchVideoAD(std::string ADNetwork) {
    // A second press (or another button) while a video is on its way or on screen starts nothing.
    if (rewardedBusy()) {
        PrintStatus("A rewarded video is already on its way.");
        return;
    }
    startSequence(WatchVideo(std::move(ADNetwork)));
}

// Takes the network name by value, because the text must live in the sequence across the wait. The
// overlay stays up for 3 seconds before the video is tried, and after a successful start the
// rewarded ad's own events take it down.
sk::Sequence AdsController::WatchVideo(std::string ADNetwork) {
    // Held for the wait's life, so a sequence stopped half-way frees the next start as well.
    struct Starting {
        sk::Ref<AdsController> c;
        explicit Starting(AdsController* a) : c(sk::refTo(a)) { a->rewardedStarting_ = true; }
        ~Starting() {
            // The controller is looked up again here, since the sequence may be torn down after
            // the controller has gone.
            if (AdsController* a = c.get()) a->rewardedStarting_ = false;
        }
        Starting(const Starting&) = delete;
        Starting& operator=(const Starting&) = delete;
    };
    // An optional lets the mark be dropped at a chosen point below, while its destructor still
    // covers a sequence that ends during the wait.
    std::optional<Starting> starting(std::in_place, this);
    showRewardedOverlay(true);
    co_await sk::waitRealtime(3.f);
    // The waiting mark ends here and showRewarded() sets rewardedShowing_ next, with no wait
    // between the two, so no other sequence step can slip in and find rewardedBusy() false while a
    // video is starting.
    starting.reset();
    // The overlay never outlives a video that does not start.
    if (ADNetwork != "Admob" || !showRewarded()) showRewardedOverlay(false);
}
