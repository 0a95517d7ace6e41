#pragma once
// The interface's layout as the window lays it out, written as JSON for checks from outside
// (window tests): the window, the scale, the safe area, the areas the ads cover, and every
// widget of the shown canvases, hidden ones too (placed where they would show).
#include <string>

namespace sk {
class Scene;
}

namespace desktop {

bool writeLayout(const sk::Scene& scene, int width, int height, const std::string& file, std::string& error);

} // namespace desktop
