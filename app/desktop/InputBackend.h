#pragma once
// The player's hands: the mouse as one touch (and on the interface: buttons pressed and
// clicked, sliders dragged, scroll views swiped), the wheel and mouse motion as axes, the
// keyboard and gamepads as driving controls.
//
// Keys and pad inputs reach the game by name through the player's bindings (sk::KeyBindings,
// changed on the settings screen). By default:
//   W / Up      gas            S / Down    brake (reverse at rest)
//   A / Left    steer left     D / Right   steer right
//   Space       handbrake      Escape      back / pause (the pause panel lists these keys)
//   C           the on-screen camera button (chase or orbit view)
//   F11         full screen    F12         a screenshot
//   Gamepad: right trigger gas, left trigger brake, left stick steer, A handbrake, B / Start back,
//   Y the camera button; the right stick turns an orbit camera.
//
// With the tilt steering chosen, the mouse's horizontal position steers (the middle of the
// window straight ahead); with the steering wheel chosen, dragging the on-screen wheel turns it.
//
// For the cameras: a left drag is one finger moving; a right drag is two fingers held, with
// the mouse's motion on the "Mouse X" / "Mouse Y" axes (so is the right stick); the wheel is
// "Mouse ScrollWheel".
#include <SDL.h>

#include "SteeringWheel.h"

#include "platform/core/Ref.h"
#include "platform/input/Input.h"

#include <glm/glm.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sk {
class Runtime;
class Scene;
class SceneObject;
} // namespace sk

namespace desktop {

class InputBackend {
public:
    InputBackend() = default;
    ~InputBackend();
    InputBackend(const InputBackend&) = delete;
    InputBackend& operator=(const InputBackend&) = delete;

    void openControllers();
    // Takes one event; returns true when it was input (and used).
    bool handle(const SDL_Event& e, sk::Runtime& runtime, int drawableW, int drawableH, int windowW, int windowH);
    // Writes this frame's state into the runtime's input, before the frame runs.
    void beginFrame(sk::Runtime& runtime, int drawableW, int drawableH);
    // Releases anything held (focus lost).
    void releaseAll(sk::Runtime& runtime);
    // How visible the on-screen driving controls are: 1 while the mouse (or a touch) was the
    // last input, fading to kFadedControls while the keyboard or a gamepad drives.
    float onScreenControlsAlpha() const { return controlsAlpha_; }
    static constexpr float kFadedControls = 0.12f;
    // The on-screen steering wheel while it is shown (the wheel steering chosen), to draw.
    const sk::Scene* wheelScene() const { return steeringWheel_ ? steeringWheel_->scene() : nullptr; }
    const sk::Gui* wheelGui() const { return steeringWheel_ ? &steeringWheel_->gui() : nullptr; }
    // The tilt steering of a mouse at `across` (0 the left edge of the window, 1 the right).
    static float tiltSteer(float across);

private:
    // The parts of a frame's start, in the order beginFrame takes them.
    std::vector<sk::Touch> mouseTouches(int drawableH);
    float frameSeconds();
    void updateOnScreenControls(sk::Runtime& runtime, float dt, int drawableW, int drawableH);
    void writeMouseAxes(sk::Input& in, bool turning, glm::vec2 stick, float dt);
    sk::KeyBindings::Held heldKeysAndPads();
    void pointerDown(sk::Runtime& runtime, glm::vec2 px, int w, int h);
    void pointerMove(sk::Runtime& runtime, glm::vec2 px, int w, int h);
    void pointerUp(sk::Runtime& runtime, glm::vec2 px, int w, int h);
    void heldOnScreenControl(sk::DrivingInput& d) const;
    void mouseSteering(sk::Runtime& runtime, sk::DrivingInput& d, int width);
    void keysOrPadUsed();
    void pressCameraButton(const sk::Scene& scene) const;
    void dragSlider(const sk::Scene& scene, glm::vec2 px, int w, int h);

    std::vector<SDL_GameController*> controllers_;
    // The mouse, in drawable pixels with the origin at the top left.
    bool down_ = false, pressedThisFrame_ = false, releasedThisFrame_ = false;
    glm::vec2 position_{0.f}, lastTouchPosition_{0.f}, motion_{0.f};
    float wheel_ = 0.f;
    std::set<std::string> tapped_; // keys and pad buttons pressed since the last frame
    // The right button held: two fingers for the cameras.
    bool rightDown_ = false;
    glm::vec2 rightMotion_{0.f};
    unsigned long long lastFrameTicks_ = 0;
    // The widget under the pointer since it went down.
    sk::Ref<sk::SceneObject> pressedButton_, draggedSlider_, scrollView_;
    bool scrolling_ = false;
    glm::vec2 downAt_{0.f};
    bool pointerLast_ = true;
    bool pointerInside_ = false;
    std::unique_ptr<SteeringWheel> steeringWheel_;
    bool wheelGrip_ = false; // the left button went down on the wheel and holds it
    float pointerTravel_ = 0.f;
    float controlsAlpha_ = 1.f;
};

} // namespace desktop
