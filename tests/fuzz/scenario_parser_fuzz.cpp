// Feeds arbitrary bytes to the scenario runner as a script, checked command by command without
// loading a scene or running a frame. A refused script is fine; a crash, a hang, a leak or
// undefined behaviour is a fault.
#include "runner/Launch.h"
#include "runner/Scenario.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static GameSetup* setup = [] {
        LaunchOptions options;
        options.headless = true;
        return new GameSetup(options, GameSetup::Purpose::Scenario);
    }();
    sk::Log::setEnabled(false);
    sk::Log::clear();
    std::ostringstream out;
    ScenarioRunner runner(*setup, out);
    runner.setDryRun(true);
    runner.runText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.scn");
    return 0;
}
