#pragma once
// The optional services the game uses: the sound manager and the ad controller. Every use from
// the gameplay scene goes through here, which asks whether the service exists and skips the step
// when it does not. Each function returns whether the service was there and the step ran.
//
// The ad controller counts as present when one is registered (AdsController::_instance); asking
// here never creates one, except for the gameplay scene's banner anchor (below).
#include <string>

namespace sk {
class Runtime;
}

namespace OptionalServices {

// Sound manager.
bool soundManagerPresent();
bool buttonSound();                                 // the button click
bool pauseAudio();                                  // pause all audio
bool resumeAudio();                                 // lift the audio pause
bool playMusicClip(const std::string& clipField);   // a music clip by its field: "bgm1".."bgm4"
int gameplayClipCount();                            // length of the gameplay music list, 0 when absent
std::string gameplayClipName(int index);            // title of gameplay track `index`, empty when absent
bool playGameplayClip(int index);                   // play gameplay track `index` as music
bool effectSound(const std::string& clipField);     // an effect clip by its field: "checkpoint"

// Ad controller.
bool adsControllerPresent();
// Move the banner to the top-left anchor. The gameplay scene may be the first to want the
// controller (a run started there): it is looked up and made here, so the anchor is stored
// before any banner is requested and not lost to the template's default later.
bool bannerToTopLeft(sk::Runtime& runtime);
bool hideBannerNative();           // hide the second banner, show the normal one
bool showBanner();                 // the policy was accepted: show the standard banner
bool changeBannerPosition(int anchor); // move the standard banner (0 top)
bool showInterstitialWithLoading();    // an interstitial behind a loading overlay

} // namespace OptionalServices
