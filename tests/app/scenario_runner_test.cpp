// The scenario runner: exit codes of the built game, the timeline, and script errors.
#include "runner/AllTypes.h"
#include "runner/Launch.h"
#include "runner/Scenario.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// A code of -1 means that the command could not be started or did not exit normally; it matches
// none of the expected codes.
struct RunResult {
    int code = -1;
    std::string out;
};

// Runs the built game on a script from the repository root, as CTest does.
RunResult runBinary(const std::string& script) {
    const fs::path root = fs::path(SKIDLINE_TEST_DIR).parent_path();
    // The quotes keep paths with spaces whole. Standard error is dropped, so the comparisons see
    // the standard output alone.
    const std::string cmd = "cd '" + root.string() + "' && '" + std::string(SKIDLINE_BINARY) +
                            "' --headless --script '" + script + "' 2>/dev/null";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // pclose returns a wait status, not the exit code, so the code has to be unpacked from it.
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Trailing newlines go first, otherwise the last line would be empty: "a\nb\n" gives "b". A text
// without a newline comes back whole.
std::string lastLine(const std::string& s) {
    std::string t = s;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const auto nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

// Code 0 stands for a run whose checks all passed, 1 for failed checks and 2 for a script or scene
// that cannot be run. The script error case has one passed check and no failed one and still ends
// with 2, so the code cannot be worked out from the totals alone.
TEST(ScenarioBinary, ExitCodesForPassFailAndErrors) {
    struct Case {
        const char* script;
        int code;
        const char* last;
        // Looked for anywhere in the output, while `last` must equal the whole final line.
        const char* contains;
    } cases[] = {
        {"tests/scenarios/runner/fixture_ui.scn", 0, "25 passed, 0 failed", "scene -1 \"Runner fixture\" loaded"},
        {"tests/fixtures/scenario_fails.scn", 1, "1 passed, 2 failed",
         "FAIL tests/fixtures/scenario_fails.scn:4: click /Canvas/Panel/Locked: the button is not interactable"},
        {"tests/fixtures/scenario_script_error.scn", 2, "1 passed, 0 failed",
         "tests/fixtures/scenario_script_error.scn:4: error: unknown REF 'NoSuchClass.field'"},
        {"tests/fixtures/scenario_bad_scene.scn", 2, "0 passed, 0 failed",
         "tests/fixtures/bad_scene.json: /objects/0/components/0/txet: expected a field of Text"},
        {"tests/fixtures/no_such_script.scn", 2, "0 passed, 0 failed", "cannot read the script"},
    };
    for (const auto& c : cases) {
        const RunResult r = runBinary(c.script);
        EXPECT_EQ(r.code, c.code) << c.script << "\n" << r.out;
        EXPECT_EQ(lastLine(r.out), c.last) << c.script;
        EXPECT_NE(r.out.find(c.contains), std::string::npos) << c.script << "\n" << r.out;
    }
}

// The two runs are separate processes and their whole output is compared, so anything that varies
// between runs, such as wall-clock time or an address, would break this test if it were printed.
TEST(ScenarioBinary, SameScriptSameTimeline) {
    const RunResult a = runBinary("tests/scenarios/runner/fixture_ui.scn");
    const RunResult b = runBinary("tests/scenarios/runner/fixture_ui.scn");
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("[   0.000] pref Cash = 150 (int)\n"), std::string::npos) << a.out;
}

// A component that sends an event and writes a saved key on its first frame.
class PingFixture : public sk::Component {
public:
    // The order matters: the timeline test expects the event line before the saved-key line. Both
    // carry the time of the first frame.
    void onFirstFrame() override {
        sk::EngineAnalytics::of(runtime()).customEvent("Ping");
        runtime().prefs().setInt("Pinged", 1);
        // Goes to the log and not to the timeline; a script reads it through `expect log:`.
        sk::Log::write("ping sent");
    }
    static void describe(sk::Describe<PingFixture>&) {}
};

// Runs script text inside the test process, which lets it register PingFixture beside the game's
// own types. The scene it needs is written to a temporary folder for each test.
class ScenarioInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // Filled through a pointer that can modify it, then kept as a pointer to const, so the
        // runs of one test share a registry they cannot change through it.
        auto types = std::make_shared<sk::Registry>();
        registerAllTypes(*types);
        types->add<PingFixture>("PingFixture");
        types_ = types;
        std::string tmpl = (fs::temp_directory_path() / "skidline-scn-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a modifiable string,
        // and the path is taken from it afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // Other tests lean on this scene: Pinger has no Button component, which gives the "has no
        // Button" error, and the Button object starts inactive, which the `active:` check reads.
        std::ofstream(dir_ / "ping.json") << R"({"name": "Ping", "objects": [
            {"name": "Pinger", "components": [{"type": "PingFixture"}]},
            {"name": "Button", "active": false, "components": [{"type": "Button"}]}]})";
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw when a file cannot be removed.
        fs::remove_all(dir_, ec);
    }
    RunResult run(const std::string& script) {
        LaunchOptions options;
        options.headless = true;
        // Each call builds its own setup and runner, so a script starts from a runner that has not
        // yet started a scene.
        GameSetup setup(options, GameSetup::Purpose::Scenario, types_);
        std::ostringstream out;
        ScenarioRunner runner(setup, out);
        RunResult r;
        std::string text = script;
        // PING in a script becomes the path of the scene file. The search is case-sensitive, so
        // names such as Ping and Pinged stay as written.
        for (std::size_t at; (at = text.find("PING")) != std::string::npos;) text.replace(at, 4, (dir_ / "ping.json").string());
        r.code = runner.runText(text, "t.scn");
        r.out = out.str();
        return r;
    }
    fs::path dir_;
    std::shared_ptr<const sk::Registry> types_;
};

TEST_F(ScenarioInProcess, TimelineShowsEventsAndSavedKeysWithGameTime) {
    const RunResult r = run("start PING\nframes 1\nexpect events:Ping == 1\nexpect pref:Pinged == 1\n"
                            "expect log:\"ping sent\" == true\nexpect appevents:Ping == 0\nprint time\n");
    EXPECT_EQ(r.code, 0) << r.out;
    // The scene loads before any frame, at 0.000. One frame of 1/60 s then gives 0.016666668,
    // shown as 0.017 in the brackets. Passing checks print no line and count only in the total;
    // `print` does not count as a check.
    EXPECT_EQ(r.out, "[   0.000] scene -1 \"Ping\" loaded\n"
                     "[   0.017] event Ping\n"
                     "[   0.017] pref Pinged = 1 (int)\n"
                     "[   0.017] print time = 0.016666668\n"
                     "4 passed, 0 failed\n");
}

TEST_F(ScenarioInProcess, ScriptErrorsStopWithFileLineAndReason) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"frobnicate", "t.scn:1: error: unknown command 'frobnicate'"},
        {"start PING\nexpect time ==", "t.scn:2: error: 'expect' takes 3 argument(s)"},
        {"# comment\n\nclick /Button", "t.scn:3: error: 'click' needs a started scene"},
        {"expect time == 0", "t.scn:1: error: only saved keys (pref:, haspref:) can be read before start"},
        {"start PING\nfps 30", "t.scn:2: error: fps is set before start"},
        {"start PING\nprint \"text:/A", "t.scn:2: error: unclosed \""},
        {"start PING\nclick /Nope", "t.scn:2: error: target '/Nope' not found"},
        {"start PING\nclick tag:nothing", "t.scn:2: error: no active object with tag 'nothing'"},
        {"start PING\nclick /Pinger", "t.scn:2: error: '/Pinger' has no Button"},
        {"start PING\nteleport /Pinger", "t.scn:2: error: no player vehicle"},
        {"start PING\ncall checkpointhandler.Nope", "t.scn:2: error: checkpointhandler has no registered method 'Nope'"},
        {"start PING\ncall AudioSource.Play", "t.scn:2: error: no current AudioSource"},
        {"start PING\nexpect checkpointhandler.instance.StartPos == null", "t.scn:2: error: 'checkpointhandler.instance' is null"},
        {"start PING\nexpect Text.nope == 1", "t.scn:2: error: unknown REF 'Text.nope': Text has no field 'nope'"},
        {"start PING\nset Slider.minValue 1", "t.scn:2: error: no current Slider"},
        {"start PING\nexpect scene < abc", "t.scn:2: error: '<' compares numbers"},
        {"pref set Cash int 1.5", "t.scn:1: error: '1.5' is not a 32-bit integer"},
        {"clock tomorrow", "t.scn:1: error: clock takes an ISO-8601 time from 1970 to 2200"},
        // Times, steps and durations the runner cannot honour are refused, not overflowed or run for hours.
        {"clock 2300-01-01T00:00:00Z", "t.scn:1: error: clock takes an ISO-8601 time from 1970 to 2200"},
        {"clock 1969-12-31T23:59:59Z", "t.scn:1: error: clock takes an ISO-8601 time from 1970 to 2200"},
        {"clock 1970-01-01T00:30:00+01:00", "t.scn:1: error: clock takes an ISO-8601 time from 1970 to 2200"},
        {"clock +99999999d", "t.scn:1: error: clock +99999999d leaves the years 1970 to 2200"},
        {"clock 2200-12-31T00:00:00Z\nclock +1d", "t.scn:2: error: clock +1d leaves the years 1970 to 2200"},
        {"start PING\ntimescale 1e-30", "t.scn:2: error: timescale takes 0 or a number from 0.001 to 100"},
        {"start PING\ntimescale 0.0000001", "t.scn:2: error: timescale takes 0 or a number from 0.001 to 100"},
        {"start PING\nadvance 1000000", "t.scn:2: error: advance takes seconds of game time, at most 86400"},
        {"start PING\ntimescale 0.001\nadvance 86400", "t.scn:3: error: advance 86400 takes more than 10000000 frames"},
        {"start PING\nframes 10000001", "t.scn:2: error: frames takes a count, at most 10000000"},
        {"start PING\ntimescale 100\nframes 1000000", "t.scn:3: error: frames 1000000 runs more than a day of game time"},
        {"start 99", "t.scn:1: error: scene could not be loaded:"},
    };
    // The limits on long runs depend on the time scale. At 0.001 a frame advances 1/60000 s, so
    // 86400 s would need 5,184,000,000 frames; at 100, a million frames make about 1,666,667 s,
    // far more than the 86400 s of a day.
    for (const auto& c : cases) {
        const RunResult r = run(c.script);
        EXPECT_EQ(r.code, 2) << c.script << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.script << "\n" << r.out;
        // An error is not counted as a failed check, not even when the faulty line is itself an
        // `expect`.
        EXPECT_NE(r.out.find("0 passed, 0 failed\n"), std::string::npos) << r.out;
    }
}

TEST_F(ScenarioInProcess, ChecksCompareNumbersAndTexts) {
    // Saved keys can be set before the start. The scene check compares as numbers, since -1.0
    // matches scene -1, and {pref:Vol} puts a saved value on the right-hand side.
    const RunResult r = run("pref set Name text \"two words\"\npref set Vol float 0.1\nstart PING\n"
                            "expect pref:Name == \"two words\"\nexpect pref:Name contains words\n"
                            "expect pref:Vol == 0.1\nexpect pref:Vol < 0.2\nexpect scene == -1.0\n"
                            "expect pref:Nope == absent\nexpect haspref:Nope == false\n"
                            "expect pref:Name != {pref:Vol}\nexpect active:/Button == false\n"
                            "expect pref:Vol > 1\nquit\nexpect scene == 5\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("FAIL t.scn:13: expect pref:Vol > 1: got 0.1"), std::string::npos) << r.out;
    EXPECT_EQ(lastLine(r.out), "9 passed, 1 failed");
}

} // namespace

namespace {

// The sink the runner counts: events with game time, kept and appended as JSON lines.
TEST(EngineAnalyticsSink, KeepsEventsAndAppendsJsonLines) {
    std::string tmpl = (fs::temp_directory_path() / "skidline-events-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // Not created here: the sink has to make the folder itself before its first line can be read
    // back.
    const fs::path dir = fs::path(tmpl) / "data";
    {
        // The inner scope destroys this runtime before the file is opened for reading.
        sk::Runtime rt;
        rt.app().dataDirectory = dir.string();
        auto& sink = sk::EngineAnalytics::of(rt);
        EXPECT_EQ(&sink, &sk::EngineAnalytics::of(rt)); // one per run
        sink.customEvent("StartDriftLvl0");
        // A quarter of a second is exact in binary, so both the stored time and the printed 0.25
        // can be compared without rounding.
        rt.frame(0.25f);
        // The quotes and the newline must be escaped in the file; a raw newline would split the
        // record and give four lines instead of three.
        sink.customEvent("Say \"hi\"\n");
        sink.customEvent("StartDriftLvl0");
        EXPECT_EQ(sink.count("StartDriftLvl0"), 2);
        EXPECT_EQ(sink.count("Nope"), 0);
        ASSERT_EQ(sink.events().size(), 3u);
        EXPECT_DOUBLE_EQ(sink.events()[1].time, 0.25);
    }
    std::ifstream in(dir / sk::EngineAnalytics::kEventFileName);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"event":"StartDriftLvl0","time":0.0})");
    EXPECT_EQ(lines[1], R"({"event":"Say \"hi\"\n","time":0.25})");

    // An unwritable folder keeps the events in memory, with a log line.
    sk::Runtime rt;
    // A regular file stands where a parent folder is needed, so creating "sub" below it fails
    // whatever the user's permissions are.
    std::ofstream(fs::path(tmpl) / "file") << "x";
    rt.app().dataDirectory = (fs::path(tmpl) / "file" / "sub").string();
    auto& sink = sk::EngineAnalytics::of(rt);
    sink.customEvent("A");
    sink.customEvent("A");
    EXPECT_EQ(sink.count("A"), 2);
    EXPECT_TRUE(sk::Log::contains("Engine analytics: cannot write"));
    std::error_code ec;
    fs::remove_all(tmpl, ec);
}

} // namespace
