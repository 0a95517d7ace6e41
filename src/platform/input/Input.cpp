#include "platform/input/Input.h"

#include <cmath>

namespace sk {

namespace {
constexpr float kPressed = 0.5f; // an analogue input counts as pressed from half way
}

void Input::applyBindings() {
    std::vector<std::string> newlyPressed;
    for (const auto& [name, v] : held_) {
        if (v < kPressed) continue;
        auto before = heldBefore_.find(name);
        if (before == heldBefore_.end() || before->second < kPressed) newlyPressed.push_back(name);
    }
    heldBefore_ = held_;
    pressed_.reset();

    if (capturing()) {
        // The first input pressed that suits the slot (a key for a key slot, a pad input for a
        // pad slot) goes there; Escape, or the pad's Start, gives up.
        for (const std::string& name : newlyPressed) {
            if (name == "Escape" || name == "Pad Start") {
                cancelCapture();
                break;
            }
            if (KeyBindings::isPadInput(name) != KeyBindings::isPadSlot(capture_.second)) continue;
            bindings_.bind(capture_.first, capture_.second, name);
            cancelCapture();
            break;
        }
        return;
    }

    auto stronger = [](float a, float b) { return std::abs(b) > std::abs(a) ? b : a; };
    driving.throttle = stronger(driving.throttle, bindings_.value(Action::Gas, held_));
    driving.brake = stronger(driving.brake, bindings_.value(Action::Brake, held_));
    driving.handbrake = stronger(driving.handbrake, bindings_.value(Action::Handbrake, held_));
    const float steer = bindings_.value(Action::SteerRight, held_) - bindings_.value(Action::SteerLeft, held_);
    driving.steer = stronger(driving.steer, steer);

    for (const std::string& name : newlyPressed)
        for (int a = 0; a < KeyBindings::kActions; ++a)
            for (int slot = 0; slot < KeyBindings::kSlots; ++slot)
                if (bindings_.input(static_cast<Action>(a), slot) == name) pressed_.set(static_cast<std::size_t>(a));
    if (actionPressed(Action::Back)) backPressed = true;
}

} // namespace sk
