#pragma once
// The game's registry: every engine and game class.
#include <memory>

namespace sk {
class Registry;
}

// Adds every engine and game class to `registry` (a test adds its fixture classes after).
void registerAllTypes(sk::Registry& registry);
// The game's registry, built once for the process on first use and shared read-only by every
// run the app makes.
std::shared_ptr<const sk::Registry> gameRegistry();
