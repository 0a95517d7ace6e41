#pragma once
// Input as data, filled by whichever runner is active (window, scenario) before each frame.
#include "platform/input/KeyBindings.h"

#include <glm/glm.hpp>

#include <bitset>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.f};      // screen pixels, origin bottom left
    glm::vec2 deltaPosition{0.f}; // movement since the last frame
};

// The player's hands on the car. Keyboard, gamepad and scenarios write here; the vehicle's
// on-screen controls read it only while they are shown.
struct DrivingInput {
    float throttle = 0.f;  // 0..1
    float brake = 0.f;     // 0..1
    float steer = 0.f;     // -1..1
    float handbrake = 0.f; // 0..1
};

class Input {
public:
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch* touch(int i) const { return i >= 0 && i < touchCount() ? &touches_[i] : nullptr; }
    void setTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }

    float axis(const std::string& name) const {
        auto it = axes_.find(name);
        return it == axes_.end() ? 0.f : it->second;
    }
    void setAxis(const std::string& name, float value) { axes_[name] = value; }

    DrivingInput driving;
    bool backPressed = false; // Escape / the device back button, this frame only

    // Keys and gamepad inputs held this frame (name -> 0..1), written by the runner before
    // applyBindings; see KeyBindings for the names.
    void setHeld(KeyBindings::Held held) { held_ = std::move(held); }
    const KeyBindings::Held& held() const { return held_; }
    KeyBindings& bindings() { return bindings_; }
    const KeyBindings& bindings() const { return bindings_; }

    // Turns the held inputs into this frame's actions through the bindings: driving (the
    // stronger of what the runner already put there and the bound inputs), backPressed, and the
    // one-frame presses of the other actions. While a slot waits for an input, the first one
    // pressed goes into that slot (Escape gives up) and no action runs that frame.
    void applyBindings();
    bool actionPressed(Action a) const { return a != Action::Count && pressed_[static_cast<std::size_t>(a)]; }
    // This frame's press of an action for one taker only: true once, then the press is spent.
    bool takePress(Action a) {
        if (!actionPressed(a)) return false;
        pressed_.reset(static_cast<std::size_t>(a));
        return true;
    }
    // Spends every press of this frame (a full-screen ad takes the keys).
    void dropPresses() { pressed_.reset(); }

    // The settings screen asks for the next input pressed to go into a slot.
    void captureInto(Action a, int slot) { capture_ = {a, slot}; }
    void cancelCapture() { capture_ = {Action::Count, 0}; }
    bool capturing() const { return capture_.first != Action::Count; }
    std::pair<Action, int> captureSlot() const { return capture_; }

    // Called by the runtime at the end of a frame: one-frame values reset.
    void endFrame() {
        backPressed = false;
        pressed_.reset();
        for (const char* axis : {"Mouse ScrollWheel", "Mouse X", "Mouse Y"}) {
            if (auto it = axes_.find(std::string_view(axis)); it != axes_.end())
                it->second = 0.f;
            else
                axes_.emplace(axis, 0.f);
        }
    }

private:
    KeyBindings bindings_;
    KeyBindings::Held held_, heldBefore_;
    std::bitset<KeyBindings::kActions> pressed_;
    std::pair<Action, int> capture_{Action::Count, 0};
    std::vector<Touch> touches_;
    std::map<std::string, float, std::less<>> axes_;
};

} // namespace sk
