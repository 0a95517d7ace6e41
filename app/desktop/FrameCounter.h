#pragma once
// The frame counter of the settings screen: frames per second and the frame time at the bottom
// centre, over everything, measured over half a second of real time.
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace sk {
class Runtime;
}

namespace desktop {

class FrameCounter {
public:
    explicit FrameCounter(sk::Runtime& runtime);
    // Counts a frame of `dt` real seconds; the counter's scene to draw.
    const sk::Scene* scene(float dt);
    const sk::Gui& gui() const { return gui_; }

private:
    sk::Scene scene_;
    sk::Gui gui_;
    sk::Text* text_ = nullptr;
    float elapsed_ = 0.f;
    int frames_ = 0;
};

} // namespace desktop
