#pragma once
// Running the game without a window: a scenario, or scene 0 for a few seconds.
#include <memory>

struct LaunchOptions;
namespace sk {
class Registry;
}

// Runs options.script with the game's registry `registry`; returns the scenario's exit code.
int runScenario(const LaunchOptions& options, std::shared_ptr<const sk::Registry> registry);
// Runs the demo scenario of the assets folder when there is one, else loads scene 0 and runs it
// for a few seconds (or --frames N). Exit 0, or 2 when the scene cannot be loaded.
int runHeadless(const LaunchOptions& options, std::shared_ptr<const sk::Registry> registry);
