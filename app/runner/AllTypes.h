#pragma once
// The game's registry: every engine and game class.
#include <memory>

namespace sk {
class Registry;
}

// Adds every engine and game class to `registry` (a test adds its fixture classes after).
void registerAllTypes(sk::Registry& registry);
// A new registry of the game's classes. Whoever runs the game builds one and owns it (the
// launch builds one for the process and hands it to each run it makes; a run set up without one
// builds its own), shared read-only by the runtimes it is given to.
std::shared_ptr<const sk::Registry> buildGameRegistry();
