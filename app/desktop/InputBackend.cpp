#include "InputBackend.h"

#include "UiLayout.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/MobileControls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace desktop {

namespace {

constexpr float kDragStart = 8.f; // pixels before a press on a scroll view becomes a swipe

// object stays null when nothing catches the pointer.
struct Hit {
    sk::SceneObject* object = nullptr;
    PixelRect rect;
};

// The top-most widget that catches the pointer, then the control it belongs to.
Hit hitTest(const sk::Scene& scene, glm::vec2 p, int w, int h) {
    Hit top;
    walkInterface(scene, UiScreen::window(w, h), [&](const UiNode& n) {
        if (!n.rect.contains(p.x, p.y) || !n.clip.contains(p.x, p.y)) return;
        const sk::SceneObject& o = *n.object;
        const auto* image = o.getComponent<sk::Image>();
        const bool catches = (image && image->isActiveAndEnabled() && image->raycastTarget) || o.getComponent<sk::Button>() ||
                             o.getComponent<sk::Slider>() || o.getComponent<sk::ScrollRect>();
        if (catches) top = {n.object, n.rect};
    });
    return top;
}

// Looks at the object itself first and then its parents, so a press on a button's picture finds
// the button. Disabled controls are passed over, and a null start gives null.
template <class T>
sk::SceneObject* controlAbove(sk::SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* c = o->getComponent<T>(); c && c->isActiveAndEnabled()) return o;
    return nullptr;
}

PixelRect rectOf(const sk::Scene& scene, const sk::SceneObject* target, int w, int h) {
    PixelRect found;
    walkInterface(scene, UiScreen::window(w, h), [&](const UiNode& n) {
        if (n.object == target) found = n.rect;
    });
    return found;
}

// SDL's range is -32768 to 32767, so full left comes out a hair beyond -1; steering is clamped for
// that.
float axisValue(SDL_GameController* c, SDL_GameControllerAxis a) {
    return static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.f;
}

// The pad's buttons by the names the settings screen shows.
constexpr std::pair<SDL_GameControllerButton, const char*> kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "Pad A"},
    {SDL_CONTROLLER_BUTTON_B, "Pad B"},
    {SDL_CONTROLLER_BUTTON_X, "Pad X"},
    {SDL_CONTROLLER_BUTTON_Y, "Pad Y"},
    {SDL_CONTROLLER_BUTTON_BACK, "Pad Back"},
    {SDL_CONTROLLER_BUTTON_START, "Pad Start"},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, "Pad L3"},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "Pad R3"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Pad LB"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "Pad RB"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "Pad Up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Pad Down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Pad Left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Pad Right"},
};

const char* padButtonName(SDL_GameControllerButton b) {
    for (const auto& [button, name] : kPadButtons)
        if (button == b) return name;
    return nullptr;
}

// A stick's half, past its dead zone, as 0..1.
float stickHalf(float v) {
    constexpr float kDeadZone = 0.15f;
    return v <= kDeadZone ? 0.f : std::min(1.f, (v - kDeadZone) / (1.f - kDeadZone));
}

void holdAtLeast(sk::KeyBindings::Held& held, const char* name, float v) {
    if (v <= 0.f) return;
    float& h = held[name];
    h = std::max(h, v);
}

constexpr float kStickDeadZone = 0.2f, kStickAxisPerSecond = 150.f;

// The right stick pushed furthest among the pads, up positive.
glm::vec2 strongestRightStick(const std::vector<SDL_GameController*>& controllers) {
    glm::vec2 stick(0.f);
    for (auto* c : controllers) {
        glm::vec2 s{axisValue(c, SDL_CONTROLLER_AXIS_RIGHTX), -axisValue(c, SDL_CONTROLLER_AXIS_RIGHTY)};
        if (glm::length(s) > glm::length(stick)) stick = s;
    }
    return stick;
}

// Two fingers held still in the middle of the screen while the right stick turns the camera.
void addStickFingers(std::vector<sk::Touch>& touches, int w, int h) {
    for (int finger = 0; finger < 2; ++finger) {
        sk::Touch t;
        t.fingerId = finger;
        t.position = {static_cast<float>(w) * 0.5f + 60.f * static_cast<float>(finger), static_cast<float>(h) * 0.5f};
        t.phase = sk::TouchPhase::Stationary;
        touches.push_back(t);
    }
}

} // namespace

// SDL must still be running here.
InputBackend::~InputBackend() {
    for (auto* c : controllers_) SDL_GameControllerClose(c);
}

void InputBackend::openControllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (auto* c = SDL_GameControllerOpen(i)) {
                // Opening a pad that is already open returns the same pointer with its use count
                // raised; the close takes that extra count back.
                if (std::find(controllers_.begin(), controllers_.end(), c) != controllers_.end()) {
                    SDL_GameControllerClose(c);
                    continue;
                }
                controllers_.push_back(c);
                sk::Log::write(std::string("Gamepad: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unnamed"));
            }
}

bool InputBackend::handle(const SDL_Event& e, sk::Runtime& runtime, int dw, int dh, int ww, int wh) {
    // Mouse positions come in window units; the interface works in drawable pixels.
    const float kx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f;
    const float ky = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.f;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        pointerLast_ = true;
        if (e.button.button == SDL_BUTTON_RIGHT) rightDown_ = true;
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        pointerDown(runtime, {static_cast<float>(e.button.x) * kx, static_cast<float>(e.button.y) * ky}, dw, dh);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_RIGHT) rightDown_ = false;
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        pointerUp(runtime, {static_cast<float>(e.button.x) * kx, static_cast<float>(e.button.y) * ky}, dw, dh);
        return true;
    case SDL_MOUSEMOTION:
        motion_ += glm::vec2(static_cast<float>(e.motion.xrel) * kx, static_cast<float>(e.motion.yrel) * ky);
        // A deliberate move of the mouse (not a nudge of the desk) brings the buttons back.
        pointerTravel_ += std::abs(static_cast<float>(e.motion.xrel)) + std::abs(static_cast<float>(e.motion.yrel));
        if (pointerTravel_ > 40.f) pointerLast_ = true;
        pointerInside_ = true;
        pointerMove(runtime, {static_cast<float>(e.motion.x) * kx, static_cast<float>(e.motion.y) * ky}, dw, dh);
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_ENTER) pointerInside_ = true;
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointerInside_ = false;
        return false;
    case SDL_MOUSEWHEEL:
        wheel_ += static_cast<float>(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
        return true;
    case SDL_KEYDOWN:
        keysOrPadUsed();
        // A tap shorter than a frame still counts: the key is held for the coming frame.
        if (!e.key.repeat)
            if (const char* name = SDL_GetScancodeName(e.key.keysym.scancode); name && *name) tapped_.insert(name);
        return true;
    case SDL_CONTROLLERDEVICEADDED:
        // Also sent at start-up for pads already plugged in: open each one once.
        if (auto* c = SDL_GameControllerOpen(e.cdevice.which)) {
            if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) controllers_.push_back(c);
            else SDL_GameControllerClose(c);
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(controllers_, [&](SDL_GameController* c) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
            SDL_GameControllerClose(c);
            return true;
        });
        return true;
    case SDL_CONTROLLERAXISMOTION:
        if (std::abs(static_cast<int>(e.caxis.value)) > 12000) keysOrPadUsed();
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        keysOrPadUsed();
        if (const char* name = padButtonName(static_cast<SDL_GameControllerButton>(e.cbutton.button))) tapped_.insert(name);
        return true;
    default: return false;
    }
}

// Starting the travel afresh means the mouse has to cover more than 40 units again, or click,
// before it counts as the last device used.
void InputBackend::keysOrPadUsed() {
    pointerLast_ = false;
    pointerTravel_ = 0.f;
}

void InputBackend::pointerDown(sk::Runtime& runtime, glm::vec2 px, int w, int h) {
    position_ = px;
    // The steering wheel lies over the game's interface: a press on it turns it, nothing else.
    if (steeringWheel_ && steeringWheel_->press(px)) {
        wheelGrip_ = true;
        return;
    }
    down_ = true;
    pressedThisFrame_ = true;
    position_ = lastTouchPosition_ = downAt_ = px;
    scrolling_ = false;
    const Hit hit = hitTest(runtime.scene(), px, w, h);
    pressedButton_ = draggedSlider_ = scrollView_ = {};
    if (auto* s = controlAbove<sk::Slider>(hit.object)) {
        if (s->getComponent<sk::Slider>()->interactable) draggedSlider_ = sk::refTo(s);
        dragSlider(runtime.scene(), px, w, h);
        return;
    }
    if (auto* b = controlAbove<sk::Button>(hit.object)) {
        pressedButton_ = sk::refTo(b);
        auto* button = b->getComponent<sk::Button>();
        button->pressed = button->canBeClicked();
    }
    if (auto* s = controlAbove<sk::ScrollRect>(hit.object)) scrollView_ = sk::refTo(s);
}

// Sets the value straight from the pointer, so a press jumps to that spot. With the slider at x
// 100 and 200 wide, a pointer at 150 gives t 0.25, or 2.5 on a scale of 0 to 10; beyond the ends
// it stays at the limit.
void InputBackend::dragSlider(const sk::Scene& scene, glm::vec2 px, int w, int h) {
    sk::SceneObject* o = draggedSlider_.get();
    if (!o || o->isDestroyed()) return;
    auto* slider = o->getComponent<sk::Slider>();
    const PixelRect r = rectOf(scene, o, w, h);
    // Guards the division below against a slider with no width.
    if (!slider || r.width <= 0.f) return;
    const float t = std::clamp((px.x - r.x) / r.width, 0.f, 1.f);
    slider->setValue(slider->minValue + t * (slider->maxValue - slider->minValue));
}

void InputBackend::pointerMove(sk::Runtime& runtime, glm::vec2 px, int w, int h) {
    const glm::vec2 delta = px - position_;
    position_ = px;
    if (wheelGrip_) {
        steeringWheel_->move(px);
        return;
    }
    if (!down_) return;
    if (draggedSlider_) {
        dragSlider(runtime.scene(), px, w, h);
        return;
    }
    sk::SceneObject* view = scrollView_.get();
    if (view && !scrolling_ && std::abs(px.x - downAt_.x) > kDragStart) {
        // The press becomes a swipe of the scroll view: the button under it lets go.
        scrolling_ = true;
        if (auto* b = pressedButton_.get())
            if (auto* button = b->getComponent<sk::Button>()) button->pressed = false;
        pressedButton_ = {};
    }
    if (view && scrolling_) {
        auto* scroll = view->getComponent<sk::ScrollRect>();
        const float overflow = scrollOverflow(*view, UiScreen::window(w, h));
        if (scroll && overflow > 0.f) scroll->setHorizontalNormalizedPosition(scroll->horizontalNormalizedPosition() - delta.x / overflow);
    }
    if (auto* b = pressedButton_.get()) {
        // Pressed looks only while the pointer is still over the button.
        const PixelRect r = rectOf(runtime.scene(), b, w, h);
        if (auto* button = b->getComponent<sk::Button>()) button->pressed = button->canBeClicked() && r.contains(px.x, px.y);
    }
}

void InputBackend::pointerUp(sk::Runtime& runtime, glm::vec2 px, int w, int h) {
    position_ = px;
    if (wheelGrip_) {
        wheelGrip_ = false;
        steeringWheel_->release();
        return;
    }
    down_ = false;
    releasedThisFrame_ = true;
    if (auto* b = pressedButton_.get(); b && !b->isDestroyed()) {
        auto* button = b->getComponent<sk::Button>();
        const PixelRect r = rectOf(runtime.scene(), b, w, h);
        if (button) {
            button->pressed = false;
            if (r.contains(px.x, px.y)) button->click();
        }
    }
    pressedButton_ = draggedSlider_ = scrollView_ = {};
    scrolling_ = false;
}

void InputBackend::releaseAll(sk::Runtime&) {
    if (auto* b = pressedButton_.get())
        if (auto* button = b->getComponent<sk::Button>()) button->pressed = false;
    pressedButton_ = draggedSlider_ = scrollView_ = {};
    if (steeringWheel_) steeringWheel_->release();
    wheelGrip_ = false;
    if (down_) releasedThisFrame_ = true;
    down_ = false;
    rightDown_ = false;
}

void InputBackend::beginFrame(sk::Runtime& runtime, int w, int h) {
    sk::Input& in = runtime.input();
    std::vector<sk::Touch> touches = mouseTouches(h);
    const float dt = frameSeconds();
    updateOnScreenControls(runtime, dt, w, h);
    // The right stick turns an orbit camera as a two-finger hold with the mouse moving would.
    const glm::vec2 stick = strongestRightStick(controllers_);
    const bool turning = glm::length(stick) > kStickDeadZone;
    if (touches.empty() && turning) addStickFingers(touches, w, h);
    in.setTouches(std::move(touches));
    pressedThisFrame_ = releasedThisFrame_ = false;

    writeMouseAxes(in, turning, stick, dt);
    in.setHeld(heldKeysAndPads());

    // Driving: the on-screen controls held with the mouse, then the bound keys and pads (the
    // stronger wins).
    sk::DrivingInput d;
    heldOnScreenControl(d);
    mouseSteering(runtime, d, w);
    in.driving = d;
    in.applyBindings();
    if (in.actionPressed(sk::Action::Camera)) pressCameraButton(runtime.scene());
}

// The mouse as one touch, in screen pixels with the origin at the bottom left; or, with the right
// button held (and the left one not), as two fingers.
std::vector<sk::Touch> InputBackend::mouseTouches(int h) {
    std::vector<sk::Touch> touches;
    if (down_ || pressedThisFrame_ || releasedThisFrame_) {
        sk::Touch t;
        t.fingerId = 0;
        t.position = {position_.x, static_cast<float>(h) - position_.y};
        const glm::vec2 last{lastTouchPosition_.x, static_cast<float>(h) - lastTouchPosition_.y};
        t.deltaPosition = pressedThisFrame_ ? glm::vec2(0.f) : t.position - last;
        t.phase = pressedThisFrame_ ? sk::TouchPhase::Began
                  : !down_          ? sk::TouchPhase::Ended
                  : glm::length(t.deltaPosition) > 0.f ? sk::TouchPhase::Moved
                                                       : sk::TouchPhase::Stationary;
        touches.push_back(t);
        lastTouchPosition_ = position_;
    }
    // The right button's two fingers sit side by side and move together, so they turn an orbit
    // camera by the mouse axes and never pinch.
    if (touches.empty() && rightDown_) {
        const glm::vec2 at{position_.x, static_cast<float>(h) - position_.y};
        const glm::vec2 moved{motion_.x, -motion_.y};
        for (int finger = 0; finger < 2; ++finger) {
            sk::Touch t;
            t.fingerId = finger;
            t.position = at + glm::vec2(60.f * static_cast<float>(finger), 0.f);
            t.deltaPosition = moved;
            t.phase = glm::length(moved) > 0.f ? sk::TouchPhase::Moved : sk::TouchPhase::Stationary;
            touches.push_back(t);
        }
    }
    return touches;
}

// Seconds since the last frame, at most a tenth (0 on the first frame).
float InputBackend::frameSeconds() {
    const unsigned long long now = SDL_GetPerformanceCounter();
    const float dt = lastFrameTicks_ ? std::min(0.1f, static_cast<float>(static_cast<double>(now - lastFrameTicks_) /
                                                                         static_cast<double>(SDL_GetPerformanceFrequency())))
                                     : 0.f;
    lastFrameTicks_ = now;
    return dt;
}

// The on-screen controls fade out while the keys or a pad drive and back in for the mouse; the
// steering wheel follows the chosen steering.
void InputBackend::updateOnScreenControls(sk::Runtime& runtime, float dt, int w, int h) {
    const float towards = pointerLast_ ? 1.f : kFadedControls;
    controlsAlpha_ += (towards - controlsAlpha_) * std::min(1.f, dt * 6.f);
    if (!steeringWheel_) steeringWheel_ = std::make_unique<SteeringWheel>(runtime);
    steeringWheel_->setAlpha(controlsAlpha_);
    steeringWheel_->update(runtime, dt, w, h);
    if (!steeringWheel_->shown()) wheelGrip_ = false;
}

// Mouse axes as the usual units: a tenth per pixel of motion and per wheel notch; a turned right
// stick adds its own.
void InputBackend::writeMouseAxes(sk::Input& in, bool turning, glm::vec2 stick, float dt) {
    glm::vec2 axes = motion_ * 0.1f;
    if (turning) axes += glm::vec2(stick.x, -stick.y) * kStickAxisPerSecond * dt;
    in.setAxis("Mouse X", axes.x);
    in.setAxis("Mouse Y", -axes.y);
    in.setAxis("Mouse ScrollWheel", wheel_ * 0.1f);
    motion_ = {0.f, 0.f};
    wheel_ = 0.f;
}

// Keys and pads by name; the player's bindings turn them into driving and actions.
sk::KeyBindings::Held InputBackend::heldKeysAndPads() {
    sk::KeyBindings::Held held;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (int code = 0; code < count; ++code)
        if (keys[code])
            if (const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code)); name && *name) held[name] = 1.f;
    for (const std::string& name : tapped_) held[name] = 1.f;
    tapped_.clear();
    for (auto* c : controllers_) {
        for (const auto& [button, name] : kPadButtons)
            if (SDL_GameControllerGetButton(c, button)) held[name] = 1.f;
        holdAtLeast(held, "Pad RT", axisValue(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        holdAtLeast(held, "Pad LT", axisValue(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        const float x = axisValue(c, SDL_CONTROLLER_AXIS_LEFTX), y = axisValue(c, SDL_CONTROLLER_AXIS_LEFTY);
        holdAtLeast(held, "Pad LS Left", stickHalf(-x));
        holdAtLeast(held, "Pad LS Right", stickHalf(x));
        holdAtLeast(held, "Pad LS Up", stickHalf(-y));
        holdAtLeast(held, "Pad LS Down", stickHalf(y));
    }
    return held;
}

// The tilt steering on a PC: the mouse's place across the window is the phone's tilt, the middle
// straight ahead and full lock a tenth of the width from either edge. It rests while the mouse
// holds an on-screen button (the pedals sit at the sides) or is outside the window.
void InputBackend::mouseSteering(sk::Runtime&, sk::DrivingInput& d, int width) {
    // The wheel steering: the on-screen wheel's turn, held or on its way back to straight.
    if (steeringWheel_ && steeringWheel_->shown()) {
        d.steer = steeringWheel_->steer();
        return;
    }
    if (sk::MobileControls::controlMode != sk::MobileControls::Gyro || !pointerInside_ || width <= 0 || pressedButton_) return;
    d.steer = tiltSteer(position_.x / static_cast<float>(width));
}

float InputBackend::tiltSteer(float across) {
    constexpr float kDeadZone = 0.03f, kFullLock = 0.4f;
    const float off = std::clamp(across, 0.f, 1.f) - 0.5f;
    if (std::abs(off) <= kDeadZone) return 0.f;
    return std::clamp((off - std::copysign(kDeadZone, off)) / (kFullLock - kDeadZone), -1.f, 1.f);
}

// C (or the pad's Y) presses the shown camera button, as a click on it would.
void InputBackend::pressCameraButton(const sk::Scene& scene) const {
    // A depth-first search with its own stack. Inactive objects are skipped along with everything
    // below them.
    std::vector<sk::SceneObject*> stack;
    for (const auto& r : scene.roots()) stack.push_back(r.get());
    while (!stack.empty()) {
        sk::SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        // The search stops only when click() reports success, so a button that refuses does not
        // hide another of the same name.
        if (o->name == "CameraView")
            if (auto* button = o->getComponent<sk::Button>(); button && button->click()) return;
        for (const auto& ch : o->children()) stack.push_back(ch.get());
    }
}

// The on-screen pedals held with the mouse drive like keys: a pressed button named Gas, Brake,
// Handbrake, Left or Right under the on-screen controls.
void InputBackend::heldOnScreenControl(sk::DrivingInput& d) const {
    const sk::SceneObject* b = pressedButton_.get();
    if (!b || b->isDestroyed()) return;
    const auto* button = b->getComponent<sk::Button>();
    if (!button || !button->pressed) return;
    bool underControls = false;
    for (const sk::SceneObject* o = b; o && !underControls; o = o->parent())
        for (const auto& c : o->components())
            if (dynamic_cast<const sk::MobileControls*>(c.get())) underControls = true;
    if (!underControls) return;
    if (!isDrivingButtonName(b->name)) return;
    std::string name = b->name;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (name == "gas" || name == "accelerator" || name == "throttle") d.throttle = 1.f;
    else if (name == "brake") d.brake = 1.f;
    else if (name == "handbrake") d.handbrake = 1.f;
    else if (name == "left") d.steer = -1.f;
    else if (name == "right") d.steer = 1.f;
}

} // namespace desktop
