#pragma once
// Which keys and gamepad inputs drive which action. Each action has two keyboard slots and two
// gamepad slots; an input is named as the settings screen shows it ("W", "Up", "Space", "F12",
// "Pad A", "Pad RT", "Pad LS Left"). The same input may sit in more than one slot: the
// settings screen shows such conflicts, it does not refuse them.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sk {

enum class Action : int { Gas, Brake, SteerLeft, SteerRight, Handbrake, Camera, Back, Confirm, FullScreen, Screenshot, Count };

class KeyBindings {
public:
    static constexpr int kActions = static_cast<int>(Action::Count);
    static constexpr int kSlots = 4;     // key, key, pad, pad
    static constexpr int kFirstPadSlot = 2;
    using Held = std::map<std::string, float, std::less<>>; // input name -> 0..1

    KeyBindings() { resetToDefaults(); }

    static const char* name(Action a);  // "Gas", as saved
    static const char* label(Action a); // "GAS", as shown
    static bool isPadInput(std::string_view input) { return input.rfind("Pad ", 0) == 0; }
    static bool isPadSlot(int slot) { return slot >= kFirstPadSlot; }

    const std::string& input(Action a, int slot) const;
    // Puts an input into a slot (empty clears it). A key in a gamepad slot, a pad input in a key
    // slot or a slot out of range is refused.
    bool bind(Action a, int slot, std::string input);
    void resetToDefaults();
    bool isDefault() const;

    // The other slots holding the same input as this one.
    std::vector<std::pair<Action, int>> conflictsOf(Action a, int slot) const;

    // How hard an action is held: the strongest of its inputs.
    float value(Action a, const Held& held) const;
    // Which action an input drives first (Count when none).
    Action actionOf(std::string_view input) const;

    // "Gas=W,Up,Pad RT,;Brake=..." Reading skips unknown actions and misplaced inputs and keeps
    // the defaults for actions the text does not name; false when something was skipped.
    std::string save() const;
    bool load(std::string_view text);

    // Counts every change, so a reader can tell that the bindings should be saved.
    std::uint32_t revision() const { return revision_; }

private:
    std::array<std::array<std::string, kSlots>, kActions> slots_;
    std::uint32_t revision_ = 0;
};

} // namespace sk
