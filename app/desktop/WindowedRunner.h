#pragma once
// The desktop game: a window with the 3D world and the interface, sound through the sound card,
// keyboard, mouse and gamepads as the player's hands.
#include "runner/Launch.h"

#include <memory>

// Exit code when no window can be opened (no display server, no OpenGL 3.3): the caller may
// fall back to the headless demo. The reason has been printed in one line.
inline constexpr int kNoWindow = 3;

namespace sk {
class Registry;
}

// Runs the game in a window until it quits, with the game's registry `registry`; returns the
// process exit code.
int runWindowed(const LaunchOptions& options, std::shared_ptr<const sk::Registry> registry);
