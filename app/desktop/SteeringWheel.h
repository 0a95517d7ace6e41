#pragma once
// The on-screen steering wheel of the wheel steering choice: drawn over the gameplay's driving
// controls in place of the < and > buttons, turned by dragging it round its centre with the
// mouse, and back to straight ahead by itself once let go (as a wheel's self-centring does).
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

#include <glm/glm.hpp>

#include <vector>

namespace sk {
class Runtime;
class SceneObject;
} // namespace sk

namespace desktop {

class SteeringWheel {
public:
    explicit SteeringWheel(sk::Runtime& runtime);

    // Follows the chosen steering and the game's driving controls: shown only with the wheel
    // chosen while the on-screen controls are; hides the < and > buttons meanwhile.
    void update(sk::Runtime& runtime, float dt, int width, int height);
    bool shown() const { return shown_; }
    // A press on the wheel takes it (true); moves turn it while held; a release lets it go.
    bool press(glm::vec2 px);
    void move(glm::vec2 px);
    void release() { held_ = false; }
    bool held() const { return held_; }
    // -1 full left .. 1 full right.
    float steer() const { return -angle_ / kMaxTurn; }
    void setAlpha(float alpha) { alpha_ = alpha; }

    const sk::Scene* scene() const { return shown_ ? &scene_ : nullptr; }
    const sk::Gui& gui() const { return gui_; }

    // The wheel's own turn for a drag from `from` to `to` about `centre`, starting at `start`
    // (radians, anticlockwise positive, held to +-kMaxTurn).
    static float turned(float start, glm::vec2 centre, glm::vec2 from, glm::vec2 to);
    static constexpr float kMaxTurn = 2.36f;        // 135 degrees to full lock
    static constexpr float kCentringPerSecond = 6.f; // radians a second back to straight

private:
    void findControls(const sk::Scene& scene);

    sk::Scene scene_;
    sk::Gui gui_;
    sk::SceneObject* rim_ = nullptr;
    std::vector<sk::SceneObject*> turning_;
    std::vector<sk::Image*> images_;
    std::vector<float> baseAlpha_;
    sk::Ref<sk::SceneObject> controls_;
    std::vector<sk::Ref<sk::SceneObject>> hiddenButtons_;
    int searchWait_ = 0;
    bool shown_ = false, held_ = false;
    float angle_ = 0.f, grabAngle_ = 0.f, alpha_ = 1.f;
    glm::vec2 grabAt_{0.f}, centre_{0.f};
    float radius_ = 0.f;
};

} // namespace desktop
