#include "gameplay/OptionalServices.h"

#include "frontend/SoundManager.h"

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

// The ad controller joins the game with the ads. Until then there is none to ask.
static bool adsControllerPresent() { return false; }
bool bannerToTopLeft() { return adsControllerPresent(); }
bool hideBannerNative() { return adsControllerPresent(); }
bool showBanner() { return adsControllerPresent(); }
bool changeBannerPosition(int) { return adsControllerPresent(); }
bool showInterstitialWithLoading() { return adsControllerPresent(); }

} // namespace OptionalServices
