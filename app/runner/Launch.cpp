#include "Launch.h"

#include "AllTypes.h"
#include "base/SavedKeys.h"
#include "frontend/Garage.h"
#include "gameplay/LevelRecords.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/vehicle/MobileControls.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

const char* launchUsage() {
    return "usage: skidline [--headless] [--script FILE] [--prefs PATH | --fresh] [--assets DIR] [--log]\n"
           "                [--mute] [--fullscreen] [--screenshot FILE] [--frames N] [--scene N [--screen KIND]]\n"
           "                [--drive] [--dump-layout FILE] [--show PATH] [--quality low|medium|high]\n"
           "                [--help] [--version]\n";
}

bool parseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error) {
    out = LaunchOptions{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == "--headless") out.headless = true;
        else if (a == "--fresh") out.fresh = true;
        else if (a == "--log") out.log = true;
        else if (a == "--mute") out.mute = true;
        else if (a == "--fullscreen") out.fullscreen = true;
        else if (a == "--drive") out.drive = true;
        else if (a == "--help" || a == "-h") out.help = true;
        else if (a == "--version") out.version = true;
        else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--prefs") {
            if (!value(out.prefs)) return false;
        } else if (a == "--assets") {
            if (!value(out.assets)) return false;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--screen") {
            if (!value(out.screen)) return false;
        } else if (a == "--dump-layout") {
            if (!value(out.dumpLayout)) return false;
        } else if (a == "--show") {
            std::string path;
            if (!value(path)) return false;
            out.show.push_back(path);
        } else if (a == "--quality") {
            std::string q;
            if (!value(q)) return false;
            const char* levels[] = {"low", "medium", "high"};
            out.quality = -1;
            for (int k = 0; k < 3; ++k)
                if (q == levels[k]) out.quality = k;
            if (out.quality < 0) {
                error = "--quality needs low, medium or high, not '" + q + "'";
                return false;
            }
        } else if (a == "--scene") {
            std::string n;
            if (!value(n)) return false;
            const auto r = std::from_chars(n.data(), n.data() + n.size(), out.scene);
            if (r.ec != std::errc() || r.ptr != n.data() + n.size() || out.scene < 0 || out.scene > 1000) {
                error = "--scene needs a build index (0 to 1000), not '" + n + "'";
                return false;
            }
        } else if (a == "--frames") {
            std::string n;
            if (!value(n)) return false;
            int v = -1;
            const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
            if (r.ec != std::errc() || r.ptr != n.data() + n.size() || v < 0) {
                error = "--frames needs a whole number of 0 or more, not '" + n + "'";
                return false;
            }
            out.frames = v;
        } else {
            error = "unknown flag '" + a + "'";
            return false;
        }
    }
    if (out.fresh && !out.prefs.empty()) {
        error = "--fresh and --prefs exclude each other";
        return false;
    }
    return true;
}

fs::path assetsDirOf(const LaunchOptions& options) {
    return options.assets.empty() ? fs::path(SKIDLINE_ASSETS_DIR) : fs::path(options.assets);
}

std::string versionLine() {
    return std::string("Skidline ") + SKIDLINE_VERSION;
}

// A content folder is one that holds the start-up scene.
static bool holdsContent(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_regular_file(dir / "scenes" / "0.json", ec);
}

fs::path findContent(const fs::path& assets, const fs::path& program, const fs::path& sourceAssets,
                     std::vector<std::string>& looked) {
    looked.clear();
    std::vector<fs::path> places;
    if (!assets.empty()) {
        places.push_back(assets); // named on the command line: nothing else is tried
    } else {
        if (!program.empty()) places.push_back(program.parent_path().parent_path() / "share" / "skidline");
        places.push_back(sourceAssets);
    }
    for (const fs::path& place : places) {
        if (place.empty()) continue;
        if (holdsContent(place)) return place;
        looked.push_back(place.lexically_normal().string());
    }
    return {};
}

bool resolveContent(LaunchOptions& options, std::string& error) {
    std::error_code ec;
    const fs::path program = fs::canonical("/proc/self/exe", ec);
    std::vector<std::string> looked;
    const fs::path found = findContent(options.assets, ec ? fs::path() : program, SKIDLINE_ASSETS_DIR, looked);
    if (found.empty()) {
        error = "no game content found (looked for scenes/0.json in ";
        for (std::size_t i = 0; i < looked.size(); ++i) error += (i ? ", " : "") + looked[i];
        error += options.assets.empty() ? "); name the content folder with --assets DIR" : ")";
        return false;
    }
    options.assets = found.string();
    return true;
}

// A run's own folder is named after its process, so that a later run can tell the folders of
// crashed or killed runs from those of runs still going.
static constexpr const char* kRunFolderPrefix = "skidline-run-";

static fs::path tempBase() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : base;
}

static fs::path makeTempDir() {
    std::string tmpl = (tempBase() / (std::string(kRunFolderPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

int removeStaleRunFolders(const fs::path& base) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kRunFolderPrefix, 0) != 0) continue;
        // skidline-run-PID-XXXXXX; folders of the older unnumbered form are left alone.
        const std::string rest = name.substr(std::strlen(kRunFolderPrefix));
        long long pid = 0;
        const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (r.ec != std::errc() || r.ptr == rest.data() || *r.ptr != '-' || pid <= 0 || pid > INT_MAX) continue;
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        if (pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code rm;
        fs::remove_all(it->path(), rm);
        if (!rm) ++removed;
    }
    return removed;
}

GameSetup::GameSetup(const LaunchOptions& options, Purpose purpose, std::shared_ptr<const sk::Registry> registry)
    : options_(options), runtime_(std::make_unique<sk::Runtime>(registry ? std::move(registry) : buildGameRegistry())) {
    sk::Log::setEnabled(options.log);
    runtime_->app().logFlag = options.log;
    // A file-size limit is met as a full disk (a failed write), never as the end of the game.
    std::signal(SIGXFSZ, SIG_IGN);
    // Scenarios repeat exactly: the device clock is the run's own, starting at a fixed time,
    // and the random generator keeps its fixed seed. A game played draws from the time.
    if (purpose == Purpose::Scenario) {
        runtime_->app().useVirtualClock(std::chrono::sys_days(std::chrono::year(2024) / 1 / 1) + std::chrono::hours(12));
        // Device facts of a scenario never come from the machine it runs on.
        auto& app = runtime_->app();
        app.internetReachability = sk::NetworkReachability::ReachableViaLocalAreaNetwork;
        app.deviceModel = "Skidline Desktop";
        app.systemMemorySize = 8192;
        app.platformSdkLevel = 34;
    } else {
        runtime_->random().setSeed(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    }

    // Saved data: the file named, a throw-away one for fresh runs and scenarios, else the default.
    if (!options.prefs.empty()) {
        prefsFile_ = options.prefs;
    } else if (options.fresh || purpose == Purpose::Scenario) {
        removeStaleRunFolders(tempBase());
        tempDir_ = makeTempDir();
        if (!tempDir_.empty()) prefsFile_ = tempDir_ / "prefs.sqlite";
    } else {
        prefsFile_ = sk::PreferenceStore::defaultPath();
    }
    runtime_->setPrefs(prefsFile_.empty() ? sk::PreferenceStore::openInMemory() : sk::PreferenceStore::open(prefsFile_));
    // The player hears once that progress will not be kept: on the standard error always (the
    // log switch or not), in the window and on a scenario's timeline.
    // A run of failures is timed by the run's own real-time clock, so a scenario's timeline is
    // the same every run.
    runtime_->prefs().setClock([rt = runtime_.get()] { return rt->time().realtime; });
    runtime_->prefs().setProblemListener([this](const std::string& reason) { tell("Progress cannot be saved: " + reason); });
    runtime_->prefs().setRecoveryListener([this] { tell(kSavingAgain); });
    runtime_->prefs().setMovedAsideListener([this](const fs::path& copy) {
        tell("Saved data could not be read: moved it to " + copy.string() + " and started afresh");
    });
    // The player's keys and the window's settings, as saved.
    {
        auto& prefs = runtime_->prefs();
        if (prefs.hasKey(keys::KeyBindings) && !runtime_->input().bindings().load(prefs.getString(keys::KeyBindings)))
            sk::Log::write("Key bindings: a saved binding could not be read; its default is kept");
        auto& app = runtime_->app();
        app.fullScreen = prefs.getInt(keys::FullScreen) == 1;
        app.vSync = prefs.getInt(keys::VSync, 1) != 0;
        app.showFrameCounter = prefs.getInt(keys::ShowFps) == 1;
        // The steering choice holds from the start, also in a run opened on the gameplay scene.
        sk::MobileControls::setControlMode(prefs.getInt(keys::ControlType));
    }
    runtime_->app().dataDirectory = prefsFile_.empty() ? std::string() : prefsFile_.parent_path().string();

    // Every clip the game names exists in every run; the windowed app adds their samples.
    sk::addSynthesizedClips(runtime_->audio(), false);
    if (options.mute) runtime_->audio().listenerVolume = 0.f;
    if (options.fullscreen) runtime_->app().fullScreen = true;

    sk::Log::write("Content from " + assetsDirOf(options).string());
    content_ = std::make_unique<sk::ContentLoader>(*runtime_, assetsDirOf(options));
    addLevelValidator(*content_);
    addFrontendValidator(*content_);
    content_->install();
    sk::EngineAnalytics::of(*runtime_);
}

void GameSetup::tell(const std::string& notice) {
    saveNotice_ = notice;
    std::fprintf(stderr, "skidline: %s\n", saveNotice_.c_str());
    std::fflush(stderr);
    sk::Log::write(saveNotice_);
    if (noticeListener_) noticeListener_(saveNotice_);
}

void GameSetup::onSaveNotice(std::function<void(const std::string&)> listener) {
    noticeListener_ = std::move(listener);
    if (noticeListener_ && !saveNotice_.empty()) noticeListener_(saveNotice_);
}

GameSetup::~GameSetup() {
    // The scene goes before the loader whose templates it may still hold.
    if (runtime_) {
        runtime_->prefs().setProblemListener(nullptr);
        runtime_->prefs().setRecoveryListener(nullptr);
        runtime_->prefs().setMovedAsideListener(nullptr);
        runtime_->prefs().setClock(nullptr);
    }
    runtime_.reset();
    content_.reset();
    if (!tempDir_.empty()) {
        std::error_code ec;
        fs::remove_all(tempDir_, ec);
    }
}
