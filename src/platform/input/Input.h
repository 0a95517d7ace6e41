#pragma once
// Input as data, filled by whichever runner is active (window, scenario) before each frame.
#include <glm/glm.hpp>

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

    // Called by the runtime at the end of a frame: one-frame values reset.
    void endFrame() {
        backPressed = false;
        for (const char* axis : {"Mouse ScrollWheel", "Mouse X", "Mouse Y"}) {
            if (auto it = axes_.find(std::string_view(axis)); it != axes_.end())
                it->second = 0.f;
            else
                axes_.emplace(axis, 0.f);
        }
    }

private:
    std::vector<Touch> touches_;
    std::map<std::string, float, std::less<>> axes_;
};

} // namespace sk
