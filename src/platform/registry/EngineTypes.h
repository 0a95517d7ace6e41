#pragma once
namespace sk {
class Registry;
// Registers the engine's own components (widgets, audio sources, ...).
void registerEngineTypes(Registry& registry);
} // namespace sk
