/*
 * Keeps a table of input names per action and slot, answers lookups over it, and turns it into one
 * line of text and back. The constant table supplies the saved names, the shown labels and the
 * defaults; the slots start as a copy of those defaults and change through bind, resetToDefaults
 * and load. Since load passes each field to bind, saved text meets the same slot rules as a
 * binding made at run time. Changes advance the revision counter.
 */
#include "platform/input/KeyBindings.h"

#include <algorithm>

namespace sk {

namespace {

struct ActionInfo {
    const char* name;
    const char* label;
    std::array<const char*, KeyBindings::kSlots> defaults;
};

// Rows are indexed by the Action value, so they must stay in the enum's order; the columns follow
// the slots, two keys and then two pad inputs.
constexpr ActionInfo kActionInfo[KeyBindings::kActions] = {
    {"Gas", "GAS", {"W", "Up", "Pad RT", ""}},
    {"Brake", "BRAKE / REVERSE", {"S", "Down", "Pad LT", ""}},
    {"SteerLeft", "STEER LEFT", {"A", "Left", "Pad LS Left", ""}},
    {"SteerRight", "STEER RIGHT", {"D", "Right", "Pad LS Right", ""}},
    {"Handbrake", "HANDBRAKE", {"Space", "", "Pad A", ""}},
    {"Camera", "CAMERA VIEW", {"C", "", "Pad Y", ""}},
    {"Back", "BACK / PAUSE", {"Escape", "", "Pad B", "Pad Start"}},
    {"Confirm", "START / OK", {"Return", "Keypad Enter", "Pad X", ""}},
    {"FullScreen", "FULL SCREEN", {"F11", "", "", ""}},
    {"Screenshot", "SCREENSHOT", {"F12", "", "", ""}},
};

// Count (10) clamps to 9, the Screenshot row, which is why input and bind test for Count before
// they index.
int indexOf(Action a) { return std::clamp(static_cast<int>(a), 0, KeyBindings::kActions - 1); }

} // namespace

const char* KeyBindings::name(Action a) { return kActionInfo[indexOf(a)].name; }
const char* KeyBindings::label(Action a) { return kActionInfo[indexOf(a)].label; }

const std::string& KeyBindings::input(Action a, int slot) const {
    static const std::string none;
    if (slot < 0 || slot >= kSlots || a == Action::Count) return none;
    return slots_[indexOf(a)][slot];
}

bool KeyBindings::bind(Action a, int slot, std::string input) {
    if (a == Action::Count || slot < 0 || slot >= kSlots) return false;
    // Separators of the saved text cannot be part of a name.
    if (input.find_first_of(",;=") != std::string::npos) return false;
    // An empty name suits either kind of slot, so clearing is never refused here.
    if (!input.empty() && isPadInput(input) != isPadSlot(slot)) return false;
    std::string& s = slots_[indexOf(a)][slot];
    // Binding the name already there succeeds without advancing the revision.
    if (s != input) {
        s = std::move(input);
        ++revision_;
    }
    return true;
}

void KeyBindings::resetToDefaults() {
    for (int a = 0; a < kActions; ++a)
        for (int s = 0; s < kSlots; ++s) slots_[a][s] = kActionInfo[a].defaults[s];
    ++revision_;
}

bool KeyBindings::isDefault() const {
    for (int a = 0; a < kActions; ++a)
        for (int s = 0; s < kSlots; ++s)
            if (slots_[a][s] != kActionInfo[a].defaults[s]) return false;
    return true;
}

std::vector<std::pair<Action, int>> KeyBindings::conflictsOf(Action a, int slot) const {
    std::vector<std::pair<Action, int>> out;
    const std::string& mine = input(a, slot);
    if (mine.empty()) return out;
    for (int other = 0; other < kActions; ++other)
        for (int s = 0; s < kSlots; ++s)
            if ((other != indexOf(a) || s != slot) && slots_[other][s] == mine) out.emplace_back(static_cast<Action>(other), s);
    return out;
}

float KeyBindings::value(Action a, const Held& held) const {
    float v = 0.f;
    for (const std::string& in : slots_[indexOf(a)]) {
        if (in.empty()) continue;
        // Inputs do not add up: with W at 1 and Pad RT at 0.4 the result is 1.
        if (auto it = held.find(in); it != held.end()) v = std::max(v, std::clamp(it->second, 0.f, 1.f));
    }
    return v;
}

Action KeyBindings::actionOf(std::string_view input) const {
    for (int a = 0; a < kActions; ++a)
        for (const std::string& in : slots_[a])
            if (!in.empty() && in == input) return static_cast<Action>(a);
    return Action::Count;
}

std::string KeyBindings::save() const {
    std::string out;
    for (int a = 0; a < kActions; ++a) {
        if (a) out += ';';
        out += kActionInfo[a].name;
        out += '=';
        // Empty slots still get their comma, since load tells slots apart by position:
        // "Handbrake=Space,,Pad A,".
        for (int s = 0; s < kSlots; ++s) {
            if (s) out += ',';
            out += slots_[a][s];
        }
    }
    return out;
}

bool KeyBindings::load(std::string_view text) {
    resetToDefaults();
    bool clean = true;
    while (!text.empty()) {
        // Without a further ';' the entry runs to the end of the text.
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view entry = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t eq = entry.find('=');
        Action action = Action::Count;
        if (eq != std::string_view::npos)
            for (int a = 0; a < kActions; ++a)
                if (entry.substr(0, eq) == kActionInfo[a].name) action = static_cast<Action>(a);
        if (action == Action::Count) {
            // An empty entry, as in ";;", is harmless; an unknown name or a missing '=' makes the
            // result false.
            clean = clean && entry.empty();
            continue;
        }
        std::string_view list = entry.substr(eq + 1);
        // Fields that are missing read as empty and clear their slots: "Gas=W" leaves only W. A
        // refused field leaves the slot's default in place.
        for (int s = 0; s < kSlots; ++s) {
            const std::size_t comma = std::min(list.find(','), list.size());
            if (!bind(action, s, std::string(list.substr(0, comma)))) clean = false;
            list.remove_prefix(std::min(comma + 1, list.size()));
        }
        if (!list.empty()) clean = false;
    }
    ++revision_;
    return clean;
}

} // namespace sk
