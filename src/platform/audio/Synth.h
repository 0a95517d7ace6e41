#pragma once
// The game's sounds, made in code at start-up so that no sound file is needed: menu music,
// the four event tracks, the gameplay playlist, interface blips and jingles, and the car's
// engine loop (its pitch follows the revs in the windowed app).
#include "platform/audio/Audio.h"

#include <string>
#include <vector>

namespace sk {

// Names of every clip addSynthesizedClips adds.
const std::vector<std::string>& synthesizedClipNames();

// Adds the clips under their names. Without samples, clips only get their lengths (headless
// runs need the lengths, not the sound); with samples they are ready for the sound card.
void addSynthesizedClips(AudioSystem& audio, bool withSamples);

// One clip by name (nullptr for an unknown name).
ClipRef synthesizeClip(const std::string& name, bool withSamples);

} // namespace sk
