#pragma once
// The saved data's banner: a small interface of its own, drawn over the game's for a few
// seconds from the moment the run's saved data stops being writable ("Progress cannot be
// saved", in the losses' red), is moved aside (the same), or can be written again (in green).
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

#include <memory>
#include <string>

namespace sk {
class Runtime;
}

namespace desktop {

class SaveNotice {
public:
    explicit SaveNotice(sk::Runtime& runtime);
    // Shows `text` from now on, for kShowSeconds of real time; `good` news in green, else red.
    void show(const std::string& text, bool good = false);
    // The same with a colour of its own (a screenshot's path in white, not the losses' red), for
    // `seconds` (a screenshot's notice is gone sooner: it covers the event's timer meanwhile).
    void show(const std::string& text, sk::Color color, float seconds = kShowSeconds);
    // The banner's scene while it is shown (nullptr otherwise); `dt` is the frame's real time.
    const sk::Scene* scene(float dt);
    const sk::Gui& gui() const { return gui_; }

    static constexpr float kShowSeconds = 8.f;
    static constexpr float kShortSeconds = 3.f;

private:
    sk::Scene scene_;
    sk::Gui gui_;
    sk::Text* text_ = nullptr;
    float remaining_ = 0.f;
};

} // namespace desktop
