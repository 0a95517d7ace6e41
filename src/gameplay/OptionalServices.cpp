#include "gameplay/OptionalServices.h"

namespace OptionalServices {

// The sound manager joins the game with the front end. Until then there is none to ask.
bool soundManagerPresent() { return false; }
bool buttonSound() { return soundManagerPresent(); }
bool pauseAudio() { return soundManagerPresent(); }
bool resumeAudio() { return soundManagerPresent(); }
bool playMusicClip(const std::string&) { return soundManagerPresent(); }
int gameplayClipCount() { return 0; }
std::string gameplayClipName(int) { return {}; }
bool playGameplayClip(int) { return soundManagerPresent(); }
bool effectSound(const std::string&) { return soundManagerPresent(); }

// The ad controller joins the game with the ads. Until then there is none to ask.
static bool adsControllerPresent() { return false; }
bool bannerToTopLeft() { return adsControllerPresent(); }
bool hideBannerNative() { return adsControllerPresent(); }

} // namespace OptionalServices
