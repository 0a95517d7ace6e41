/*
 * Wraps the sound manager and the ad controller so that callers need no null checks of their own.
 * A call looks the service up through the run, forwards to it when found and reports whether it
 * was there; the two track getters return 0 or an empty string instead. Nothing is cached, so a
 * service that appears or goes between two calls is noticed by the next.
 */
#include "base/OptionalServices.h"

#include "base/GameServices.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace OptionalServices {

namespace {
SoundService* sound(sk::Runtime& runtime) { return runtime.service<SoundService>(); }
AdService* ads(sk::Runtime& runtime) { return runtime.service<AdService>(); }
} // namespace

bool soundManagerPresent(sk::Runtime& runtime) { return sound(runtime) != nullptr; }

bool buttonSound(sk::Runtime& runtime) {
    SoundService* s = sound(runtime);
    if (s) s->buttonClick();
    return s != nullptr;
}

bool pauseAudio(sk::Runtime& runtime) {
    SoundService* s = sound(runtime);
    if (s) s->pauseAll();
    return s != nullptr;
}

bool resumeAudio(sk::Runtime& runtime) {
    SoundService* s = sound(runtime);
    if (s) s->resumeAll();
    return s != nullptr;
}

bool playMusicClip(sk::Runtime& runtime, const std::string& clipField) {
    SoundService* s = sound(runtime);
    if (s) s->playMusic(clipField);
    return s != nullptr;
}

int gameplayClipCount(sk::Runtime& runtime) {
    const SoundService* s = sound(runtime);
    // 0 can mean no sound manager or an empty list; soundManagerPresent tells the two apart.
    return s ? s->gameplayTrackCount() : 0;
}

std::string gameplayClipName(sk::Runtime& runtime, int index) {
    const SoundService* s = sound(runtime);
    return s ? s->gameplayTrackName(index) : std::string();
}

bool playGameplayClip(sk::Runtime& runtime, int index) {
    SoundService* s = sound(runtime);
    if (s) s->playGameplayTrack(index);
    return s != nullptr;
}

bool effectSound(sk::Runtime& runtime, const std::string& clipField) {
    SoundService* s = sound(runtime);
    if (s) s->playEffect(clipField);
    return s != nullptr;
}

bool adsControllerPresent(sk::Runtime& runtime) { return ads(runtime) != nullptr; }

bool bannerToTopLeft(sk::Runtime& runtime) {
    // Even the on-demand lookup may come back null, so its result is tested like the others.
    AdService* c = runtime.service<AdService, AdServiceOnDemand>();
    if (c) c->moveBanner(AdAnchor::TopLeft);
    return c != nullptr;
}

bool hideBannerNative(sk::Runtime& runtime) {
    AdService* c = ads(runtime);
    if (c) c->hideNativeBanner();
    return c != nullptr;
}

bool showBanner(sk::Runtime& runtime) {
    AdService* c = ads(runtime);
    if (c) c->acceptPolicy();
    return c != nullptr;
}

bool changeBannerPosition(sk::Runtime& runtime, int anchor) {
    AdService* c = ads(runtime);
    if (!c) return false;
    // The anchor arrives as a plain int, so it is checked before the cast: 0 (Top) to 6 (Center)
    // pass, while -1 or 7 is logged and moves nothing.
    if (anchor < static_cast<int>(AdAnchor::Top) || anchor > static_cast<int>(AdAnchor::Center)) {
        sk::Log::write("OptionalServices: " + std::to_string(anchor) + " is not a banner anchor; the banner stays");
        // True here says that the controller exists, not that the banner moved.
        return true;
    }
    c->moveBanner(static_cast<AdAnchor>(anchor));
    return true;
}

bool showInterstitialWithLoading(sk::Runtime& runtime) {
    AdService* c = ads(runtime);
    if (c) c->interstitialWithLoading();
    return c != nullptr;
}

} // namespace OptionalServices
