/*
 * Parses a whole script into pairs of command and line, then installs listeners on the runtime and
 * calls each handler in turn while stamped entries go to the output stream. Handlers that let time
 * pass come back through advance and frame, which push the held inputs in, step the runtime and
 * end the run on a failed load or a quit by the game. Errors travel as ScriptError from any depth
 * up to the one catch in Impl::runText, which turns them into exit code 2. That function does not
 * reset the counters, so they add up over several scripts on one runner.
 */
#include "Scenario.h"

#include "ScenarioImpl.h"

#include "platform/analytics/AppAnalytics.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace scenario;

// --- the timeline --------------------------------------------------------------------------------

void ScenarioRunner::Impl::stamp() {
    char buf[32];
    // Width 8 with three decimals keeps the columns aligned: 12.5 seconds prints as "[  12.500] ".
    std::snprintf(buf, sizeof buf, "[%8.3f] ", rt().time().time);
    out << buf;
}

// The callbacks capture this, so unlisten has to detach them before the Impl goes away.
void ScenarioRunner::Impl::listen() {
    setup.onSaveNotice([this](const std::string& notice) {
        stamp();
        out << "notice " << notice << "\n";
    });
    rt().prefs().setWriteListener([this](const std::string& key, const std::string& type, const std::string& value) {
        stamp();
        out << "pref " << key << " = " << value << " (" << type << ")\n";
    });
    rt().onSceneLoaded = [this](int index, const std::string& name) {
        stamp();
        out << "scene " << index << " \"" << name << "\" loaded\n";
    };
    // Only records the reason. frame throws it once the runtime has returned, so no exception
    // unwinds through the runtime's own code.
    rt().onSceneLoadFailed = [this](const std::string& err) { loadError = err; };
    sk::EngineAnalytics::of(rt()).onRecorded = [this](const sk::RecordedEvent& e) {
        stamp();
        out << "event " << e.name << "\n";
    };
    sk::AppAnalytics::of(rt()).onRecorded = [this](const sk::RecordedEvent& e) {
        stamp();
        out << "appevent " << e.name << "\n";
    };
    // The service's start-up finishes on a worker; waited for as it starts, the timeline is the
    // same every run.
    sk::AppAnalytics::of(rt()).settleChecksAtOnce = true;
    // A scenario never starts a browser: a link the game opens goes on the timeline.
    rt().app().launcher = [this](const std::vector<std::string>& argv) {
        const std::string link = argv.empty() ? std::string() : argv.back();
        ++opened[link];
        stamp();
        out << "open " << link << "\n";
        return true;
    };
}

// Also runs when a parse error ended the script before listen. The launcher gets a stub instead of
// null, so a link opened after the run still starts no browser.
void ScenarioRunner::Impl::unlisten() {
    setup.onSaveNotice(nullptr);
    rt().prefs().setWriteListener(nullptr);
    rt().onSceneLoaded = nullptr;
    rt().onSceneLoadFailed = nullptr;
    sk::EngineAnalytics::of(rt()).onRecorded = nullptr;
    sk::AppAnalytics::of(rt()).onRecorded = nullptr;
    rt().app().launcher = [](const std::vector<std::string>&) { return true; };
}

// --- frames --------------------------------------------------------------------------------------

void ScenarioRunner::Impl::applyHeld() {
    auto& d = rt().input().driving;
    // Starting from defaults is what lets a released control go back: applyHeld only writes the
    // controls still in held.
    d = sk::DrivingInput{};
    for (const auto& [control, v] : held) {
        if (control == "throttle") d.throttle = v;
        else if (control == "brake") d.brake = v;
        else if (control == "steer") d.steer = v;
        else if (control == "handbrake") d.handbrake = v;
    }
}

bool ScenarioRunner::Impl::frame() {
    // Has to come before applyBindings. It resets the whole driving input and would wipe anything
    // the bindings had put there.
    applyHeld();
    // Keys reach the game through the player's bindings, as in the window.
    rt().input().setHeld(keysDown);
    rt().input().applyBindings();
    // The analytics start-up finishes on a worker thread; settle it so every run is alike.
    sk::AppAnalytics::of(rt()).waitForChecks();
    rt().frame(1.f / fps);
    if (!loadError.empty()) {
        // Copied and cleared first because error throws; a later frame would otherwise report the
        // same failure again.
        const std::string err = loadError;
        loadError.clear();
        error("scene could not be loaded: " + err);
    }
    if (rt().app().quitRequested()) {
        stamp();
        out << "quit by the game\n";
        stopped = true;
        return false;
    }
    return true;
}

// Seconds are game time while the scale is above 0. At 60 fps and scale 2 a step is 1/30 s, so
// advancing 1 second takes 30 frames.
void ScenarioRunner::Impl::advance(double seconds) {
    const float scale = rt().time().timeScale;
    const double step = static_cast<double>(1.f / fps) * scale;
    if (scale <= 0.f) {
        // Game time stands still: run the frames that much real time takes.
        const long long n = std::llround(seconds * fps);
        for (long long i = 0; i < n && frame(); ++i) {
        }
        return;
    }
    const double target = rt().time().time + seconds;
    // Bounds the loop in case the game slows or stops time on the way, when the target might never
    // be reached. One second at 60 fps and scale 1 allows 62 frames.
    const long long cap = std::llround(seconds / step) + 2;
    // The half step absorbs rounding in the summed time. For 1 second at 60 fps the limit is about
    // 0.9917: frame 59 ends at 0.9833 and goes on, frame 60 ends at 1.0 and stops.
    for (long long i = 0; i < cap && rt().time().time < target - 0.5 * step; ++i)
        if (!frame()) return;
}

// --- a whole script ------------------------------------------------------------------------------

int ScenarioRunner::Impl::runText(const std::string& text) {
    // Read every line first: a misspelt command stops the run before anything happens.
    std::vector<std::pair<const Command*, Line>> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    int code = 0;
    try {
        while (std::getline(in, raw)) {
            ++number;
            lineNo = number;
            // Counting \r as blank makes an empty line in a CRLF file skip like any other, and a
            // comment may be indented.
            std::size_t first = raw.find_first_not_of(" \t\r");
            if (first == std::string::npos || raw[first] == '#') continue;
            Line l;
            l.number = number;
            std::string err;
            if (!tokenize(raw, l, err)) error(err);
            const Command* c = findCommand(l.args[0]);
            if (!c) error("unknown command '" + l.args[0] + "'");
            // The command word is not counted: "pref set KEY int 5" has five tokens and n is 4.
            const int n = static_cast<int>(l.args.size()) - 1;
            if (n < c->minArgs || n > c->maxArgs)
                error("'" + l.args[0] + "' takes " +
                      (c->minArgs == c->maxArgs ? std::to_string(c->minArgs)
                                                : std::to_string(c->minArgs) + " to " + std::to_string(c->maxArgs)) +
                      " argument(s)");
            lines.emplace_back(c, std::move(l));
        }
        listen();
        for (const auto& [command, l] : lines) {
            lineNo = l.number;
            command->handler(*this, l);
            if (stopped) break;
        }
    } catch (const ScriptError& e) {
        out << file << ":" << lineNo << ": error: " << e.reason << "\n";
        code = 2;
    }
    unlisten();
    out << passed << " passed, " << failed << " failed\n";
    out.flush();
    // A script error outranks failed checks, so the result is 2 even when failed is above 0.
    if (code) return code;
    return failed > 0 ? 1 : 0;
}

ScenarioRunner::ScenarioRunner(GameSetup& setup, std::ostream& out) : impl_(std::make_unique<Impl>(setup, out)) {
    // The timeline reaches a pipe line by line, so a run that crashes keeps what it printed.
    out << std::unitbuf;
}

void ScenarioRunner::setDryRun(bool dry) { impl_->dryRun = dry; }
ScenarioRunner::~ScenarioRunner() = default;

int ScenarioRunner::runFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Impl::runText is never reached here, so the closing summary line is written by hand.
        impl_->out << path << ":0: error: cannot read the script\n0 passed, 0 failed\n";
        return 2;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Lets start find scene files that lie beside the script.
    impl_->scriptDir = fs::path(path).parent_path();
    return runText(ss.str(), path);
}

int ScenarioRunner::runText(const std::string& text, const std::string& fileLabel) {
    impl_->file = fileLabel;
    return impl_->runText(text);
}

int ScenarioRunner::passed() const { return impl_->passed; }
int ScenarioRunner::failed() const { return impl_->failed; }
