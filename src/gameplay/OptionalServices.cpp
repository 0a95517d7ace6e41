/*
 * Forwards the game's sound and advertisement requests to two services that may be missing. Each
 * call looks its service up afresh through a small local helper or the controller's own accessor
 * and keeps no pointer, so a service that comes or goes between calls is noticed. The sound calls
 * depend on one lookup, and the advertisement calls on another that also turns down a destroyed
 * controller; the top-left banner call alone uses the accessor that takes the runtime.
 */
#include "gameplay/OptionalServices.h"

#include "ads/AdsController.h"
#include "frontend/SoundManager.h"
#include "platform/core/Log.h"

namespace OptionalServices {

namespace {
SoundManager* sound() { return SoundManager::Instance.get(); }
} // namespace

bool soundManagerPresent() { return sound() != nullptr; }

bool buttonSound() {
    SoundManager* s = sound();
    if (s) s->ButtonSound();
    return s != nullptr;
}

bool pauseAudio() {
    SoundManager* s = sound();
    if (s) s->Pause();
    return s != nullptr;
}

bool resumeAudio() {
    SoundManager* s = sound();
    if (s) s->Resume();
    return s != nullptr;
}

bool playMusicClip(const std::string& clipField) {
    SoundManager* s = sound();
    if (!s) return false;
    s->StartBGMusics(s->clipNamed(clipField));
    return true;
}

int gameplayClipCount() {
    const SoundManager* s = sound();
    return s ? static_cast<int>(s->Gameplayclip.size()) : 0;
}

std::string gameplayClipName(int index) {
    const SoundManager* s = sound();
    return s ? s->gameplayTitle(index) : std::string();
}

bool playGameplayClip(int index) {
    SoundManager* s = sound();
    if (s) s->StartGamePlaySound(index);
    return s != nullptr;
}

bool effectSound(const std::string& clipField) {
    SoundManager* s = sound();
    if (s) s->sfxplay(s->clipNamed(clipField));
    return s != nullptr;
}

// The ad controller, when one is registered. Asking never creates one: the start-up scene's
// InitializeAds and the ad components do that through AdsController::Instance.
namespace {
// Reads the registered reference directly instead of calling Instance, and treats a controller
// already marked destroyed as absent, so callers need just one null test.
AdsController* ads() {
    AdsController* c = AdsController::_instance.get();
    return c && !c->isDestroyed() ? c : nullptr;
}
} // namespace

bool adsControllerPresent() { return ads() != nullptr; }

bool bannerToTopLeft(sk::Runtime& runtime) {
    AdsController* c = AdsController::Instance(runtime);
    if (c) c->ChangeBannerPosition(AdAnchor::TopLeft);
    return c != nullptr;
}

bool hideBannerNative() {
    AdsController* c = ads();
    if (c) c->HideBannerNative();
    return c != nullptr;
}

bool showBanner() {
    AdsController* c = ads();
    if (c) c->PolicyAccepted();
    return c != nullptr;
}

bool changeBannerPosition(int anchor) {
    AdsController* c = ads();
    if (!c) return false;
    // The range test comes before the cast, so a number without an enumerator never reaches the
    // controller. The result reports the controller's presence, not a move: -1 is logged, the
    // banner stays, and the answer is still true.
    if (anchor < static_cast<int>(AdAnchor::Top) || anchor > static_cast<int>(AdAnchor::Center)) {
        sk::Log::write("OptionalServices: " + std::to_string(anchor) + " is not a banner anchor; the banner stays");
        return true;
    }
    c->ChangeBannerPosition(static_cast<AdAnchor>(anchor));
    return true;
}

bool showInterstitialWithLoading() {
    AdsController* c = ads();
    if (c) c->ShowInterstitialWithLoading();
    return c != nullptr;
}

} // namespace OptionalServices
