// Skidline: the desktop game and its headless runner.
#include "runner/AllTypes.h"
#include "runner/Headless.h"
#include "runner/Launch.h"

#if defined(SKIDLINE_HAS_WINDOW) && __has_include("desktop/WindowedRunner.h")
#include "desktop/WindowedRunner.h"
#define SKIDLINE_RUN_WINDOWED 1
#endif

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    LaunchOptions options;
    std::string error;
    if (!parseLaunchOptions(args, options, error)) {
        std::fprintf(stderr, "skidline: %s\n%s", error.c_str(), launchUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(launchUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(versionLine().c_str());
        return 0;
    }
    // The content: named by --assets, installed beside the program, or the source tree's.
    if (!resolveContent(options, error)) {
        std::fprintf(stderr, "skidline: %s\n", error.c_str());
        return 2;
    }
    // The game's classes, built once for the process and handed to the run it makes.
    const std::shared_ptr<const sk::Registry> registry = buildGameRegistry();
    // A scenario always runs headless: its frames are the script's, not the display's.
    if (!options.script.empty()) return runScenario(options, registry);
#ifdef SKIDLINE_RUN_WINDOWED
    if (!options.headless) {
        const int rc = runWindowed(options, registry);
        // No display here: the demo shows the game working all the same.
        if (rc != kNoWindow || !options.screenshot.empty()) return rc;
        return runHeadless(options, registry);
    }
#endif
    std::puts(options.headless ? "Skidline: headless without a script; running the demo."
                               : "Skidline: this build has no window support; running headless.");
    return runHeadless(options, registry);
}
