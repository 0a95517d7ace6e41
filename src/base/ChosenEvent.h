#pragma once
// The challenge that a card of the mode screen chose for the next drive, handed from the menu to
// the gameplay scene: a kind's mode text ("drift", "parking", "destruction", "checkpoint"), or
// empty for none. The gameplay scene takes it once; it lives for the run and is never saved.
#include <string>

struct ChosenEvent {
    static std::string mode;

    // The choice, cleared: the next drive without a card opens as usual.
    static std::string take() {
        std::string m = std::move(mode);
        mode.clear();
        return m;
    }
};
