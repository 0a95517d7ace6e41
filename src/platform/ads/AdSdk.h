#pragma once
// The mobile advertising SDK, a layer of our own over a simulated ad network.
//
// It behaves the way a real network does, so the game's ad code meets the same situations:
// initialisation completes after a while (or never), every load takes a latency, fills with a
// probability and needs the network to be reachable; no fill and offline loads fail with an
// error text. Every event of an ad (loaded, failed to load, opening, failed to show, closed,
// earned reward, paid) and the initialisation callback are raised on a worker thread, never on
// the calling thread; the game moves its reactions to the main thread through executor().
//
// Timing is real time of the run. Events fall due with the run's real-time clock and are
// raised once per frame, right after the fixed steps, on one worker thread that the frame waits
// for: a scenario sees every callback at the same frame on every run. The fill draw comes from
// the run's seeded generator (only when the fill rate leaves the outcome open).
//
// Full-screen ads (interstitials, rewarded videos) are shown one at a time. In a headless run
// they end by themselves after their length; in the window the viewer closes an interstitial
// (after a few seconds) or skips a rewarded video, and a rewarded video watched to its end
// earns its reward.
#include "platform/core/MainThreadExecutor.h"
#include "platform/core/Runtime.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace sk::ads {

// A failure of an SDK call (an unusable unit id, a destroyed ad). Callers catch it.
struct AdSdkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdSize {
    int width = 0; // density-independent units
    int height = 0;
    static AdSize Banner() { return {320, 50}; }
    static AdSize MediumRectangle() { return {300, 250}; }
};

struct AdError {
    int code = 0;
    std::string message;
    std::string text() const { return "Code: " + std::to_string(code) + ", Message: " + message; }
};

struct AdValue {
    std::string currencyCode;
    std::int64_t value = 0; // micros
};

struct Reward {
    std::string type = "coins";
    double amount = 0.0;
};

struct InitializationStatus {
    bool complete = true;
};

// A request with no keywords, extras, test devices or content settings.
struct AdRequest {};

// An event that the game subscribes to on the main thread before the ad loads; the network
// raises it on its worker thread.
template <class... Args>
class AdEvent {
public:
    void subscribe(std::function<void(Args...)> handler) {
        std::lock_guard lock(mutex_);
        handlers_.push_back(std::move(handler));
    }
    void raise(Args... args) const {
        std::vector<std::function<void(Args...)>> copy;
        {
            std::lock_guard lock(mutex_);
            copy = handlers_;
        }
        for (auto& h : copy) h(args...);
    }
    void clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void(Args...)>> handlers_;
};

enum class FullScreenKind { Interstitial, Rewarded };

class AdNetwork;

// What every format shares: its unit id, its load state and the events all formats have.
class AdBase : public std::enable_shared_from_this<AdBase> {
public:
    AdBase(AdNetwork& network, std::string unitId);
    virtual ~AdBase() = default;
    AdBase(const AdBase&) = delete;
    AdBase& operator=(const AdBase&) = delete;

    const std::string& unitId() const { return unitId_; }
    // Starts a load; the loaded or failed-to-load event follows after the network's latency.
    void loadAd(const AdRequest& request);
    bool isLoaded() const { return loaded_.load(); }
    bool isLoading() const { return loading_.load(); }
    // Releases the ad: no event of it is raised afterwards.
    void destroy();
    bool destroyed() const { return destroyed_.load(); }

    AdEvent<> OnAdLoaded;
    AdEvent<AdError> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;
    AdEvent<AdValue> OnAdPaid;

protected:
    friend class AdNetwork;
    void checkUsable(const char* operation) const;
    AdNetwork* network_;
    std::string unitId_;
    std::atomic<bool> loaded_{false};
    std::atomic<bool> loading_{false};
    std::atomic<bool> destroyed_{false};
};

class BannerView : public AdBase {
public:
    BannerView(AdNetwork& network, std::string unitId, AdSize size, AdPosition position);
    void show();
    void hide();
    void setPosition(AdPosition position);
    AdPosition position() const { return position_; }
    AdSize size() const { return size_; }
    // Size on screen, in the pixels of the GUI pass.
    float getHeightInPixels() const;
    float getWidthInPixels() const;
    // Drawn now: loaded and not hidden (a view hidden before its ad loaded stays hidden).
    bool visible() const { return isLoaded() && shown_ && !destroyed(); }
    bool shownFlag() const { return shown_; }

private:
    AdSize size_;
    AdPosition position_;
    bool shown_ = true; // the SDK shows a new view by itself once it has loaded
};

class InterstitialAd : public AdBase {
public:
    using AdBase::AdBase;
    void show();
};

class RewardedAd : public AdBase {
public:
    using AdBase::AdBase;
    void show();
    AdEvent<AdError> OnAdFailedToShow;
    AdEvent<Reward> OnUserEarnedReward;
};

// How the simulated network behaves; scenarios change it with `ads ...`.
struct NetworkSettings {
    double fillRate = 1.0;           // chance that a load fills
    double latency = 0.5;            // seconds of real time from a load (or init) to its answer
    bool rewardEarned = true;        // how a headless viewer ends rewarded videos: watch or skip
    bool initCompletes = true;       // false: initialisation never calls back
    double interstitialSeconds = 5.0;
    double rewardedSeconds = 15.0;
    double closeButtonAfter = 3.0;   // seconds before an interstitial can be closed in the window
    bool autoClose = true;           // headless: full-screen ads end by themselves
    float density = 0.f;             // screen pixels per unit of a banner; 0: from the screen's dpi
};

// The full-screen ad on display, as the window draws it.
struct FullScreenState {
    FullScreenKind kind = FullScreenKind::Interstitial;
    std::string unitId;
    double shownAt = 0.0;
    double length = 0.0;
    double elapsed = 0.0;
};

class AdNetwork final : public EngineSystem {
public:
    explicit AdNetwork(Runtime& runtime);
    ~AdNetwork() override;

    // The network of this run (added to the run's engine systems on first use).
    static AdNetwork& of(Runtime& runtime);

    NetworkSettings settings;

    // Initialisation: `done` is raised on the worker thread after the latency (never when the
    // settings say so). Further calls are answered the same way.
    void initialize(std::function<void(InitializationStatus)> done);
    bool initialized() const { return initialized_.load(); }
    // Work for the main thread, run during the next frame's executor step.
    MainThreadExecutor& executor() { return runtime_->executor(); }

    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position);
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId);
    std::shared_ptr<RewardedAd> createRewarded(const std::string& unitId);

    // Live banner views (the window draws them).
    std::vector<std::shared_ptr<BannerView>> banners() const;
    // The full-screen ad on display, if any; it takes all input and pauses the game's sound.
    bool fullScreenShowing() const { return fullScreen_.has_value(); }
    const FullScreenState* fullScreen() const { return fullScreen_ ? &*fullScreen_ : nullptr; }
    bool canClose() const;
    // The viewer closes the interstitial (once its close button shows) or skips the video.
    void closeFullScreen();
    float density() const;

    // Events raised so far (tests and timelines).
    int eventsRaised() const { return eventsRaised_; }
    int loadsStarted() const { return loadsStarted_; }

    void fixedStep(float) override {}
    // Once a frame: the full-screen ad's clock, then every event that has fallen due.
    void afterFixedSteps() override;
    void sceneUnloading() override {}

private:
    friend class AdBase;
    friend class BannerView;
    friend class InterstitialAd;
    friend class RewardedAd;
    struct Job {
        double due;
        std::uint64_t order;
        std::function<void()> raise;
    };
    void schedule(double delay, std::function<void()> raise);
    void startLoad(AdBase& ad);
    void showFullScreen(AdBase& ad, FullScreenKind kind);
    void endFullScreen(bool earned);
    double now() const;
    AdValue paidValue();
    bool reachable() const;

    Runtime* runtime_;
    std::vector<Job> jobs_; // main thread only
    std::uint64_t nextOrder_ = 0;
    std::vector<std::weak_ptr<BannerView>> banners_;
    std::optional<FullScreenState> fullScreen_;
    std::weak_ptr<AdBase> fullScreenAd_;
    bool audioPausedByAd_ = false;
    bool listenerWasPaused_ = false;
    std::atomic<bool> initialized_{false};
    int eventsRaised_ = 0;
    int loadsStarted_ = 0;
    std::uint64_t impressions_ = 0;
};

} // namespace sk::ads
