/*
 * Runs the game without a window, either by handing a script to the scenario runner or by stepping
 * frames in a loop. The demo script takes the first path through runScenario; the loop serves only
 * when that file is absent.
 */
#include "Headless.h"

#include "Launch.h"
#include "Scenario.h"
#include "base/SceneIndex.h"

#include <cstdio>
#include <iostream>

int runScenario(const LaunchOptions& options, std::shared_ptr<const sk::Registry> registry) {
    GameSetup setup(options, GameSetup::Purpose::Scenario, std::move(registry));
    ScenarioRunner runner(setup, std::cout);
    return runner.runFile(options.script);
}

int runHeadless(const LaunchOptions& options, std::shared_ptr<const sk::Registry> registry) {
    const auto demo = assetsDirOf(options) / "scenarios" / "demo.scn";
    std::error_code ec;
    // With ec, a failed lookup counts as no demo instead of throwing.
    if (std::filesystem::is_regular_file(demo, ec)) {
        LaunchOptions withScript = options;
        withScript.script = demo.string();
        return runScenario(withScript, std::move(registry));
    }
    GameSetup setup(options, GameSetup::Purpose::Play, std::move(registry));
    std::string error;
    if (!setup.runtime().loadSceneNow(sceneNumber(SceneIndex::StartUp), &error)) {
        std::printf("%s\n", error.c_str());
        return 2;
    }
    // Zero is honoured and steps no frame; the default -1 gives 300 frames, five seconds of game
    // time.
    const int frames = options.frames >= 0 ? options.frames : 5 * 60;
    for (int i = 0; i < frames && !setup.runtime().app().quitRequested(); ++i) setup.runtime().frame(1.f / 60.f);
    std::printf("Ran scene 0 headless for %d frames.\n", frames);
    return 0;
}
