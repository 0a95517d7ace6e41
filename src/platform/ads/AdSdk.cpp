/*
 * Simulates an ad network around a queue of timed jobs. Loads, initialisation and full-screen ads
 * put their events in the queue, and once a frame afterFixedSteps advances the ad on display,
 * takes out the jobs that are due and runs them in order on a worker thread. Jobs hold ads by weak
 * pointer and test them again when they run, so a dropped or destroyed ad gets no event. An ad has
 * to be loaded before it can be shown, and showing a full-screen ad uses up that load and pauses
 * the audio listener until the ad ends.
 */
#include "platform/ads/AdSdk.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace sk::ads {

namespace {
constexpr int kErrorNoFill = 3;
constexpr int kErrorNetwork = 2;
constexpr int kErrorNotReady = 4;
} // namespace

// --- ads ------------------------------------------------------------------------------------------

AdBase::AdBase(AdNetwork& network, std::string unitId) : network_(&network), unitId_(std::move(unitId)) {}

void AdBase::checkUsable(const char* operation) const {
    if (destroyed()) throw AdSdkError(std::string(operation) + " on an ad that was destroyed");
}

void AdBase::loadAd(const AdRequest&) {
    checkUsable("load");
    network_->startLoad(*this);
}

// Only flags change here. Jobs already queued for the ad stay in the queue and find the destroyed
// flag when they run, which is what keeps them from raising anything.
void AdBase::destroy() {
    destroyed_.store(true);
    loaded_.store(false);
    loading_.store(false);
}

BannerView::BannerView(AdNetwork& network, std::string unitId, AdSize size, AdPosition position)
    : AdBase(network, std::move(unitId)), size_(size), position_(position) {}

void BannerView::show() {
    checkUsable("show");
    shown_ = true;
}

void BannerView::hide() {
    checkUsable("hide");
    shown_ = false;
}

void BannerView::setPosition(AdPosition position) {
    checkUsable("set position");
    const int code = static_cast<int>(position);
    // An enum class can carry any int through a cast, so the range is checked before the position
    // is stored: 6 (Center) passes, 7 throws and the old position stays.
    if (code < 0 || code > static_cast<int>(AdPosition::Center))
        throw AdSdkError("banner position " + std::to_string(code) + " is not an anchor");
    position_ = position;
}

// Rounded to whole pixels: at a density of 2.625, a height of 50 units gives 131.25 and so 131.
float BannerView::getHeightInPixels() const { return std::round(static_cast<float>(size_.height) * network_->density()); }
float BannerView::getWidthInPixels() const { return std::round(static_cast<float>(size_.width) * network_->density()); }

void InterstitialAd::show() {
    checkUsable("show");
    if (!isLoaded()) return; // the SDK ignores a show of an ad that is not ready
    network_->showFullScreen(*this, FullScreenKind::Interstitial);
}

void RewardedAd::show() {
    checkUsable("show");
    // A refusal is answered through the queue rather than inside this call, so the handler runs on
    // the worker thread like the other events. An interstitial in the same position is dropped
    // without an event.
    if (!isLoaded() || network_->fullScreenShowing()) {
        std::weak_ptr<AdBase> self = weak_from_this();
        network_->schedule(0.0, [self] {
            if (auto ad = std::static_pointer_cast<RewardedAd>(self.lock()); ad && !ad->destroyed())
                ad->OnAdFailedToShow.raise(AdError{kErrorNotReady, "The ad is not ready to be shown."});
        });
        return;
    }
    network_->showFullScreen(*this, FullScreenKind::Rewarded);
}

// --- the network ----------------------------------------------------------------------------------

AdNetwork::AdNetwork(Runtime& runtime) : runtime_(&runtime) {}

AdNetwork::~AdNetwork() {
    // If the run ends while an ad is on display, the listener gets back the pause state it had
    // before the ad.
    if (audioPausedByAd_) runtime_->audio().listenerPaused = listenerWasPaused_;
}

AdNetwork& AdNetwork::of(Runtime& runtime) {
    if (auto* existing = runtime.system<AdNetwork>()) return *existing;
    auto network = std::make_unique<AdNetwork>(runtime);
    // The reference is taken before the pointer is moved away; the object itself stays where it is
    // on the heap, so the reference remains good.
    AdNetwork& ref = *network;
    runtime.addSystem(std::move(network));
    return ref;
}

double AdNetwork::now() const { return runtime_->time().realtime; }

bool AdNetwork::reachable() const {
    return runtime_->app().internetReachability != NetworkReachability::NotReachable;
}

float AdNetwork::density() const {
    // The window scales banners with its interface; a device goes by its dpi.
    if (settings.density > 0.f) return settings.density;
    // 160 dpi counts as one pixel per unit: 420 dpi gives 2.625, while 120 dpi would give 0.75 and
    // is raised to 1.
    return std::max(1.f, runtime_->app().dpi / 160.f);
}

void AdNetwork::schedule(double delay, std::function<void()> raise) {
    // A negative delay counts as 0, and even then the job waits for afterFixedSteps. The running
    // number keeps jobs with the same due time in the order they were queued.
    jobs_.push_back(Job{now() + std::max(0.0, delay), nextOrder_++, std::move(raise)});
}

void AdNetwork::initialize(std::function<void(InitializationStatus)> done) {
    if (!settings.initCompletes) return;
    schedule(settings.latency, [this, done = std::move(done)] {
        initialized_.store(true);
        if (done) done(InitializationStatus{true});
    });
}

std::shared_ptr<BannerView> AdNetwork::createBanner(const std::string& unitId, AdSize size, AdPosition position) {
    if (unitId.empty()) throw AdSdkError("a banner needs an ad unit id");
    auto view = std::make_shared<BannerView>(*this, unitId, size, position);
    // The list holds weak pointers, so the caller owns the view. Expired and destroyed entries are
    // removed here, which keeps the list from growing with each new banner.
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& w) {
        const std::shared_ptr<BannerView> b = w.lock();
        return b == nullptr || b->destroyed();
    });
    banners_.push_back(view);
    return view;
}

std::shared_ptr<InterstitialAd> AdNetwork::createInterstitial(const std::string& unitId) {
    if (unitId.empty()) throw AdSdkError("an interstitial needs an ad unit id");
    return std::make_shared<InterstitialAd>(*this, unitId);
}

std::shared_ptr<RewardedAd> AdNetwork::createRewarded(const std::string& unitId) {
    if (unitId.empty()) throw AdSdkError("a rewarded ad needs an ad unit id");
    return std::make_shared<RewardedAd>(*this, unitId);
}

std::vector<std::shared_ptr<BannerView>> AdNetwork::banners() const {
    std::vector<std::shared_ptr<BannerView>> out;
    for (const auto& w : banners_)
        if (auto b = w.lock(); b && !b->destroyed()) out.push_back(b);
    return out;
}

void AdNetwork::startLoad(AdBase& ad) {
    ++loadsStarted_;
    // A reload gives up the ad loaded before: isLoaded stays false until the new answer arrives,
    // and stays so if that answer is a failure.
    ad.loaded_.store(false);
    ad.loading_.store(true);
    // The answer is decided when the request leaves: offline fails, else the fill draw.
    const bool online = reachable();
    // A draw only where the outcome is open, so a full or empty fill leaves the run's random
    // numbers to the game.
    bool fills = online && settings.fillRate > 0.0;
    if (online && settings.fillRate > 0.0 && settings.fillRate < 1.0)
        fills = runtime_->random().value() < settings.fillRate;
    std::weak_ptr<AdBase> self = ad.weak_from_this();
    // The outcome is captured by value, so a change of connection or fill rate during the latency
    // does not alter a load already under way.
    schedule(settings.latency, [self, online, fills] {
        auto a = self.lock();
        if (!a || a->destroyed()) return;
        a->loading_.store(false);
        if (fills) {
            a->loaded_.store(true);
            a->OnAdLoaded.raise();
        } else if (!online) {
            a->OnAdFailedToLoad.raise(AdError{kErrorNetwork, "Network error: the network is not reachable."});
        } else {
            a->OnAdFailedToLoad.raise(AdError{kErrorNoFill, "No fill."});
        }
    });
}

AdValue AdNetwork::paidValue() {
    // Micros of a small payment, 1 000 to 50 000 (0.001 to 0.05 USD), varied per impression
    // without taking numbers from the game's generator.
    ++impressions_;
    // The shift leaves a 31-bit number, and the remainder lies in 0..49000, so the sum stays
    // within 1000..50000. The first impression gives 1327217884, remainder 25799, and a value of
    // 26799 micros.
    const std::uint64_t mixed = (impressions_ * 0x9e3779b97f4a7c15ULL) >> 33;
    return AdValue{"USD", static_cast<std::int64_t>(1000 + mixed % 49001)};
}

void AdNetwork::showFullScreen(AdBase& ad, FullScreenKind kind) {
    // This return comes before the loaded flag is cleared, so an ad turned away here can still be
    // shown later.
    if (fullScreen_) return; // one full-screen ad at a time
    ad.loaded_.store(false); // an ad is shown once
    FullScreenState state;
    state.kind = kind;
    state.unitId = ad.unitId();
    state.shownAt = now();
    state.length = kind == FullScreenKind::Rewarded ? settings.rewardedSeconds : settings.interstitialSeconds;
    fullScreen_ = state;
    fullScreenAd_ = ad.weak_from_this();
    // The old pause state must be read before the next line overwrites it; otherwise a game that
    // was already silent could not be restored to that state.
    listenerWasPaused_ = runtime_->audio().listenerPaused;
    runtime_->audio().listenerPaused = true;
    audioPausedByAd_ = true;
    const AdValue paid = paidValue();
    std::weak_ptr<AdBase> self = ad.weak_from_this();
    schedule(0.0, [self, paid] {
        auto a = self.lock();
        if (!a || a->destroyed()) return;
        a->OnAdOpening.raise();
        a->OnAdPaid.raise(paid);
    });
}

bool AdNetwork::canClose() const {
    if (!fullScreen_) return false;
    // A rewarded video can be skipped at once. An interstitial needs its elapsed time, which moves
    // once a frame, to reach the limit: with 3.0 seconds, 2.9 is refused.
    return fullScreen_->kind == FullScreenKind::Rewarded || fullScreen_->elapsed >= settings.closeButtonAfter;
}

void AdNetwork::closeFullScreen() {
    if (!canClose()) return;
    // Closing a video before its end is a skip: no reward.
    endFullScreen(false);
}

void AdNetwork::endFullScreen(bool earned) {
    if (!fullScreen_) return;
    const FullScreenKind kind = fullScreen_->kind;
    // The display is freed before the closing event goes out, so a handler of that event already
    // finds no full-screen ad showing.
    fullScreen_.reset();
    if (audioPausedByAd_) {
        runtime_->audio().listenerPaused = listenerWasPaused_;
        audioPausedByAd_ = false;
    }
    std::weak_ptr<AdBase> self = fullScreenAd_;
    fullScreenAd_.reset();
    schedule(0.0, [self, kind, earned] {
        auto a = self.lock();
        if (!a || a->destroyed()) return;
        // The reward is raised before the close, so a close handler can tell whether one was
        // earned. The cast holds because RewardedAd::show is the one caller that passes the
        // Rewarded kind.
        if (kind == FullScreenKind::Rewarded && earned)
            static_cast<RewardedAd&>(*a).OnUserEarnedReward.raise(Reward{"coins", 10.0});
        a->OnAdClosed.raise();
    });
}

void AdNetwork::afterFixedSteps() {
    if (fullScreen_) {
        // The ad's clock runs before the queue is searched, so the closing event of an ad that
        // ends now is raised in this same frame.
        fullScreen_->elapsed = now() - fullScreen_->shownAt;
        if (fullScreen_->elapsed >= fullScreen_->length) {
            // Watched to the end: a video earns its reward, unless a headless viewer skips.
            const bool earned = fullScreen_->kind == FullScreenKind::Rewarded && (!settings.autoClose || settings.rewardEarned);
            // With autoClose off, an interstitial past its length stays up until closeFullScreen
            // is called, while a rewarded video still ends here by itself.
            if (settings.autoClose || fullScreen_->kind == FullScreenKind::Rewarded) endFullScreen(earned);
        }
    }
    const double t = now();
    std::vector<Job> due;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        // The small tolerance keeps floating-point rounding in the sum of time and delay from
        // pushing a job into the next frame.
        if (it->due <= t + 1e-9) {
            due.push_back(std::move(*it));
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    // Sorted by due time, then by queue number: jobs 5 and 3, both due at 2.0, run as 3, 5.
    std::sort(due.begin(), due.end(), [](const Job& a, const Job& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    eventsRaised_ += static_cast<int>(due.size());
    // The callbacks run on a worker thread, as a network's do; the frame waits for them so the
    // run is the same every time. A failure inside one is logged and the others go on.
    std::thread worker([&due] {
        for (auto& job : due) {
            // An exception that left the thread function would terminate the program, so each job
            // has its own try block.
            try {
                job.raise();
            } catch (const std::exception& e) {
                Log::write(std::string("Ad network callback failed: ") + e.what());
            }
        }
    });
    worker.join();
}

} // namespace sk::ads
