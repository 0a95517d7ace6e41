#pragma once
// The optional services the game uses: the sound manager and the ad controller, found through
// the run (base/GameServices.h). Every use from the gameplay scene goes through here, which
// asks whether the service exists and skips the step when it does not. Each function returns
// whether the service was there and the step ran.
//
// The ad controller counts as present when one is registered; asking here never creates one,
// except for the gameplay scene's banner anchor (below).
#include <string>

namespace sk {
class Runtime;
}

namespace OptionalServices {

// Sound manager.
bool soundManagerPresent(sk::Runtime& runtime);
bool buttonSound(sk::Runtime& runtime);                               // the button click
bool pauseAudio(sk::Runtime& runtime);                                // pause all audio
bool resumeAudio(sk::Runtime& runtime);                               // lift the audio pause
bool playMusicClip(sk::Runtime& runtime, const std::string& clipField); // "bgm1".."bgm4"
int gameplayClipCount(sk::Runtime& runtime);          // length of the gameplay music list, 0 when absent
std::string gameplayClipName(sk::Runtime& runtime, int index); // title of gameplay track `index`, empty when absent
bool playGameplayClip(sk::Runtime& runtime, int index);        // play gameplay track `index` as music
bool effectSound(sk::Runtime& runtime, const std::string& clipField); // an effect clip by its field: "checkpoint"

// Ad controller.
bool adsControllerPresent(sk::Runtime& runtime);
// Move the banner to the top-left anchor. The gameplay scene may be the first to want the
// controller (a run started there): it is looked up and made here, so the anchor is stored
// before any banner is requested and not lost to the template's default later.
bool bannerToTopLeft(sk::Runtime& runtime);
bool hideBannerNative(sk::Runtime& runtime);           // hide the second banner, show the normal one
bool showBanner(sk::Runtime& runtime);                 // the policy was accepted: show the standard banner
bool changeBannerPosition(sk::Runtime& runtime, int anchor); // move the standard banner (0 top)
bool showInterstitialWithLoading(sk::Runtime& runtime);    // an interstitial behind a loading overlay

} // namespace OptionalServices
