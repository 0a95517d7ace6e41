#pragma once
// Saves what the window shows (the current back buffer) as a PNG file.
#include <functional>
#include <string>

namespace desktop {

bool saveScreenshot(const std::string& file, int width, int height, std::string& error);

// Where the player's screenshots go: Skidline/ in the pictures folder, which is
// $XDG_PICTURES_DIR, else the one named in $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/...),
// else ~/Pictures. `env` reads a variable (null when unset).
std::string screenshotFolder(const std::function<const char*(const char*)>& env);
// Saves the back buffer as a new file there (skidline-YYYYMMDD-HHMMSS.png, -2, -3 ... when
// taken within the same second); the file's path, or empty with `error` set.
std::string saveScreenshotToPictures(int width, int height, std::string& error);

} // namespace desktop
