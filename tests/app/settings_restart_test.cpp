// A key rebound on the settings screen survives a restart of the game: one run rebinds and saves
// into a store, a second run over the same store drives with the new key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kTests = SKIDLINE_TEST_DIR;

// Runs the game on a scenario with a store of its own; the exit code and the timeline.
int runScenario(const fs::path& script, const fs::path& prefs, std::string& timeline) {
    const std::string command = std::string(SKIDLINE_BINARY) + " --headless --script '" + script.string() +
                                "' --prefs '" + prefs.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    timeline.clear();
    while (std::fgets(buffer, sizeof buffer, pipe)) timeline += buffer;
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SettingsRestart, AReboundKeyStillDrivesAfterTheGameStartsAgain) {
    const fs::path dir = fs::temp_directory_path() / ("skidline-restart-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path prefs = dir / "prefs.sqlite";
    std::string timeline;
    EXPECT_EQ(runScenario(kTests / "scenarios/settings/rebind_gas.scn", prefs, timeline), 0) << timeline;
    EXPECT_EQ(runScenario(kTests / "fixtures/drive_after_rebinding.scn", prefs, timeline), 0) << timeline;
    EXPECT_NE(timeline.find("3 passed, 0 failed"), std::string::npos) << timeline;
    fs::remove_all(dir);
}

} // namespace
