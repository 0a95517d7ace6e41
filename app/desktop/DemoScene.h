#pragma once
// A small world built in code, shown when the gameplay scene cannot be loaded: ground, a road,
// a few blocks and ramps, a car to steer with the keyboard, a light, a camera and a canvas.
#include <string>

namespace sk {
class Scene;
}

namespace desktop {

bool buildDemoScene(sk::Scene& scene, std::string& error);

} // namespace desktop
