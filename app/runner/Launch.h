#pragma once
// Command-line options and the set-up every runner shares: the registry, the saved data, the
// content loader with the game's checks, the analytics sink and the log switch.
#include "platform/content/ContentLoader.h"
#include "platform/core/Runtime.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct LaunchOptions {
    bool headless = false;
    std::string script;     // --script FILE
    std::string prefs;      // --prefs PATH
    bool fresh = false;     // --fresh: a new empty store in a temporary folder
    std::string assets;     // --assets DIR (empty: the source tree's assets/)
    bool log = false;       // --log
    bool mute = false;      // --mute
    bool fullscreen = false;
    std::string screenshot; // --screenshot FILE
    int frames = -1;        // --frames N (-1: until quit)
    int scene = 0;          // --scene N: the scene the window opens on (0, the start-up scene)
    std::string screen;     // --screen KIND: the menu screen the window opens on (with --scene 1)
    bool drive = false;     // --drive: the window goes on from the menu to a drive (for benchmarks)
    std::string dumpLayout; // --dump-layout FILE: the interface's layout at the last frame, as JSON
    std::vector<std::string> show; // --show PATH (repeatable): switch that object on after the first second
    int quality = -1;       // --quality low|medium|high (0, 1, 2): the graphics level for this run; -1 the saved one
    bool help = false;
    bool version = false;   // --version
};

// Reads the flags (argv without the program name). False with a message on a bad flag.
bool parseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error);
const char* launchUsage();

namespace sk {
class Registry;
}

// A prepared run. Scenario runs start from a fresh store unless --prefs names one.
class GameSetup {
public:
    enum class Purpose { Play, Scenario };
    // The run uses `registry` (the launch's, or a test's with its fixture classes added); without
    // one it builds the game's registry for itself.
    GameSetup(const LaunchOptions& options, Purpose purpose, std::shared_ptr<const sk::Registry> registry = nullptr);
    ~GameSetup(); // the temporary folder of a fresh store goes with it
    GameSetup(const GameSetup&) = delete;
    GameSetup& operator=(const GameSetup&) = delete;

    sk::Runtime& runtime() { return *runtime_; }
    sk::ContentLoader& content() { return *content_; }
    const LaunchOptions& options() const { return options_; }
    const std::filesystem::path& prefsFile() const { return prefsFile_; }

    // The notice once saving works again after a problem was told.
    static constexpr const char* kSavingAgain = "Progress is being saved again";
    // The latest notice about the saved data (empty while there has been none): "Progress
    // cannot be saved: REASON" once saving fails, "Progress is being saved again" once it works
    // after that; each is also written to the standard error once.
    const std::string& saveNotice() const { return saveNotice_; }
    // Told of the notice when it appears; set later, it is told at once of one already there.
    void onSaveNotice(std::function<void(const std::string&)> listener);

private:
    void tell(const std::string& notice);

    LaunchOptions options_;
    std::unique_ptr<sk::Runtime> runtime_;
    std::unique_ptr<sk::ContentLoader> content_;
    std::filesystem::path prefsFile_;
    std::filesystem::path tempDir_;
    std::string saveNotice_;
    std::function<void(const std::string&)> noticeListener_;
};

// Removes the temporary run folders (skidline-run-PID-*) that runs which are gone left behind
// in `base`; only folders of this user whose process no longer exists. Returns how many.
int removeStaleRunFolders(const std::filesystem::path& base);

// The assets folder of a run: --assets (or the folder resolveContent found), else the source tree's.
std::filesystem::path assetsDirOf(const LaunchOptions& options);

// "Skidline VERSION", the line --version prints.
std::string versionLine();

// Where the game's content is: `assets` when given, else the installed tree's share/skidline
// beside the program's bin/ folder, else the source tree's assets/ (a program run from its build
// folder). Empty when none of them holds the scenes; `looked` then lists the places tried.
std::filesystem::path findContent(const std::filesystem::path& assets, const std::filesystem::path& program,
                                  const std::filesystem::path& sourceAssets, std::vector<std::string>& looked);
// Fills options.assets with the content folder of this program, or says where it looked.
bool resolveContent(LaunchOptions& options, std::string& error);
