#pragma once
// Saves what the window shows (the current back buffer) as a PNG file.
#include <string>

namespace desktop {

bool saveScreenshot(const std::string& file, int width, int height, std::string& error);

} // namespace desktop
