// The built game as a process: killed at random instants during an event it loses no
// committed write, its timeline reaches a pipe line by line, it tells the player when progress
// cannot be saved, and the temporary folders of runs that died are cleared at the next start.
#include "runner/Launch.h"
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(SKIDLINE_TEST_DIR).parent_path();

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "skidline-headless-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A running game: its stdout and stderr are pipes read as the run goes.
    struct Child {
        pid_t pid = -1;
        int out = -1;
        int err = -1;
        std::string stdoutText, stderrText;
        int status = 0;
    };
    Child spawn(const std::vector<std::string>& args, const fs::path& tmpdir = {}, rlim_t fileSizeLimit = RLIM_INFINITY) {
        int outPipe[2], errPipe[2];
        EXPECT_EQ(pipe(outPipe), 0);
        EXPECT_EQ(pipe(errPipe), 0);
        Child c;
        c.pid = fork();
        if (c.pid == 0) {
            dup2(outPipe[1], 1);
            dup2(errPipe[1], 2);
            for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
            if (chdir(kRoot.c_str()) != 0) _exit(120);
            if (!tmpdir.empty()) setenv("TMPDIR", tmpdir.c_str(), 1);
            if (fileSizeLimit != RLIM_INFINITY) {
                rlimit limit{fileSizeLimit, fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<char*> argv{const_cast<char*>(SKIDLINE_BINARY)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(SKIDLINE_BINARY, argv.data());
            _exit(121);
        }
        close(outPipe[1]);
        close(errPipe[1]);
        c.out = outPipe[0];
        c.err = errPipe[0];
        return c;
    }
    // Reads whatever is there without waiting.
    static void drain(int fd, std::string& into) {
        const int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        char buf[4096];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) into.append(buf, static_cast<size_t>(n));
        fcntl(fd, F_SETFL, flags);
    }
    static void finish(Child& c) {
        char buf[4096];
        for (ssize_t n; (n = read(c.out, buf, sizeof buf)) > 0;) c.stdoutText.append(buf, static_cast<size_t>(n));
        for (ssize_t n; (n = read(c.err, buf, sizeof buf)) > 0;) c.stderrText.append(buf, static_cast<size_t>(n));
        close(c.out);
        close(c.err);
        waitpid(c.pid, &c.status, 0);
    }
    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    fs::path dir_;
};

// The checkpoint event of level 0 from the briefing to the payout, with a saved key written by
// the script on many frames between the game's own writes.
std::string killScript() {
    std::string s = "pref set StartLoading int 1\npref set Tutorial int 1\npref set Cash int 25\nstart 2\nframes 2\n"
                    "teleport /ChallengeModeData/LevelStartCheckpoints/Briefing_chkpoint\nframes 3\n"
                    "click /Canvas/CheckpointPopup/Start\n";
    for (int i = 1; i <= 40; ++i) s += "pref set Probe int " + std::to_string(i) + "\nframes 1\n";
    s += "advance 8\n";
    for (int i = 0; i < 3; ++i) s += "teleport checkpointhandler.instance.checkpoints[" + std::to_string(i) + "]\nframes 3\n";
    for (int i = 41; i <= 80; ++i) s += "pref set Probe int " + std::to_string(i) + "\nframes 1\n";
    s += "advance 3\nexpect pref:Cash == 175\n";
    return s;
}

struct Write {
    double time;
    std::string key, value;
};

// The saved-key writes of a timeline, and the latest game time it reached.
void parseTimeline(const std::string& text, std::vector<Write>& writes, double& lastTime) {
    std::istringstream in(text);
    std::string line;
    lastTime = -1.0;
    while (std::getline(in, line)) {
        if (line.size() < 11 || line[0] != '[' || line[9] != ']') continue; // a line cut by the kill
        const double t = std::stod(line.substr(1, 8));
        lastTime = std::max(lastTime, t);
        const std::string rest = line.substr(11);
        if (rest.rfind("pref ", 0) != 0) continue;
        const auto eq = rest.find(" = ");
        const auto type = rest.rfind(" (");
        if (eq == std::string::npos || type == std::string::npos || type < eq) continue;
        writes.push_back({t, rest.substr(5, eq - 5), rest.substr(eq + 3, type - eq - 3)});
    }
}

TEST_F(HeadlessRun, AKillDuringAnEventLosesNoCommittedWrite) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // What this checks is the store's durability, not memory: the plain build runs it in CI,
    // where fifty runs take seconds instead of minutes.
    GTEST_SKIP() << "runs in the build without sanitizers";
#endif
    const fs::path script = write("kill.scn", killScript());
    const fs::path prefs = dir_ / "prefs.sqlite";

    // One whole run first: it passes and tells how long a run takes here.
    auto started = std::chrono::steady_clock::now();
    Child whole = spawn({"--headless", "--script", script.string(), "--prefs", prefs.string()});
    finish(whole);
    const auto runTime = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0) << whole.stdoutText;

    std::mt19937 random(std::random_device{}());
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
    for (int run = 0; run < 50; ++run) {
        fs::remove(prefs);
        fs::remove(prefs.string() + "-wal");
        fs::remove(prefs.string() + "-shm");
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long long>(0, span)(random));
        SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(delay.count()) + " us");
        Child c = spawn({"--headless", "--script", script.string(), "--prefs", prefs.string()});
        std::this_thread::sleep_for(delay);
        kill(c.pid, SIGKILL);
        finish(c);

        // A write is committed once the frame after the one that made it has begun: a
        // timeline line at least one and a half frames later proves it.
        std::vector<Write> writes;
        double lastTime = 0;
        parseTimeline(c.stdoutText, writes, lastTime);
        std::map<std::string, std::vector<std::string>> allowed; // key: the last committed value and all later ones
        for (const Write& w : writes) {
            const bool committed = lastTime - w.time >= 1.5 / 60.0;
            auto& values = allowed[w.key];
            if (committed) values.assign(1, w.value);
            else if (!values.empty()) values.push_back(w.value);
        }
        auto store = sk::PreferenceStore::open(prefs);
        for (const Write& w : writes) {
            if (lastTime - w.time < 1.5 / 60.0) continue;
            const auto& values = allowed[w.key];
            std::string saved = "(absent)";
            for (const auto& e : store->entries())
                if (e.key == w.key) saved = e.valueText;
            EXPECT_NE(std::find(values.begin(), values.end(), saved), values.end())
                << w.key << " committed as " << values.front() << ", stored " << saved;
        }
    }
}

// A crash keeps what the timeline printed: every line reaches the pipe as it is written.
TEST_F(HeadlessRun, TheTimelineReachesAPipeWhileTheRunGoesOn) {
    const fs::path script = write("long.scn", "start 0\nprint scene\nframes 5000000\n");
    Child c = spawn({"--headless", "--script", script.string()});
    bool seenWhileRunning = false;
    for (int i = 0; i < 6000 && !seenWhileRunning; ++i) {
        drain(c.out, c.stdoutText);
        if (c.stdoutText.find("print scene = 0") != std::string::npos)
            seenWhileRunning = waitpid(c.pid, &c.status, WNOHANG) == 0;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(c.pid, SIGKILL);
    finish(c);
    EXPECT_TRUE(seenWhileRunning) << c.stdoutText;
}

// Saved data that cannot be written: the player is told once, on the timeline and the standard
// error, and the thing in the way is left as it was.
TEST_F(HeadlessRun, ProgressThatCannotBeSavedIsToldOnceAndNothingIsMoved) {
    const fs::path blocker = dir_ / "prefs.sqlite";
    fs::create_directories(blocker);
    std::ofstream(blocker / "mine.txt") << "keep";
    const fs::path script = write("save.scn", "pref set Cash int 5\nstart 0\nframes 3\npref set Cash int 6\nframes 3\n");
    Child c = spawn({"--headless", "--script", script.string(), "--prefs", blocker.string()});
    finish(c);
    EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) << c.stdoutText;
    const std::string notice = "Progress cannot be saved: " + blocker.string() + ": it is a folder, not a file";
    EXPECT_NE(c.stdoutText.find("notice " + notice), std::string::npos) << c.stdoutText;
    EXPECT_EQ(c.stdoutText.find("notice "), c.stdoutText.rfind("notice ")) << c.stdoutText;
    EXPECT_NE(c.stderrText.find(notice), std::string::npos) << c.stderrText;
    EXPECT_TRUE(fs::is_directory(blocker));
    EXPECT_FALSE(fs::exists(dir_ / "prefs.sqlite.corrupt-1"));
    std::ifstream in(blocker / "mine.txt");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
}

// An unreadable store is moved aside, and the player is told where the copy is.
TEST_F(HeadlessRun, AStoreMovedAsideIsToldWithTheCopysPath) {
    const fs::path prefs = write("prefs.sqlite", "not a database at all, but long enough to look like a file");
    const fs::path script = write("save.scn", "start 0\nframes 3\npref set Cash int 6\nframes 3\n");
    Child c = spawn({"--headless", "--script", script.string(), "--prefs", prefs.string()});
    finish(c);
    EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) << c.stdoutText;
    const std::string notice = "Saved data could not be read: moved it to " + prefs.string() + ".corrupt-1";
    EXPECT_NE(c.stderrText.find(notice), std::string::npos) << c.stderrText;
    EXPECT_NE(c.stdoutText.find("notice " + notice), std::string::npos) << c.stdoutText;
    EXPECT_EQ(c.stdoutText.find("notice "), c.stdoutText.rfind("notice ")) << c.stdoutText;
    EXPECT_TRUE(fs::exists(dir_ / "prefs.sqlite.corrupt-1"));
}

// A file-size limit is a full disk to the game: it plays on and says so, it is not killed.
TEST_F(HeadlessRun, AFileSizeLimitIsToldAsAFullDisk) {
    const fs::path prefs = dir_ / "prefs.sqlite";
    const fs::path script =
        write("big.scn", "start 0\nframes 2\npref set Big string " + std::string(100000, 'x') + "\nframes 3\n");
    Child c = spawn({"--headless", "--script", script.string(), "--prefs", prefs.string()}, {}, 32 * 1024);
    finish(c);
    ASSERT_TRUE(WIFEXITED(c.status)) << "signal " << (WIFSIGNALED(c.status) ? WTERMSIG(c.status) : 0);
    EXPECT_EQ(WEXITSTATUS(c.status), 0) << c.stdoutText;
    EXPECT_NE(c.stderrText.find("Progress cannot be saved: " + prefs.string() + ": the disk is full"), std::string::npos)
        << c.stderrText;
}

// Runs that end remove their temporary folder; a run killed leaves one, and the next start
// clears it, never a folder of a run still going or of another form.
TEST_F(HeadlessRun, TemporaryFoldersOfRunsThatDiedAreClearedAtTheNextStart) {
    const fs::path tmp = dir_ / "tmp";
    fs::create_directories(tmp);
    const fs::path script = write("t.scn", "start 0\nframes 2\n");
    auto runFolders = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(tmp)) n += e.path().filename().string().rfind("skidline-run-", 0) == 0;
        return n;
    };
    Child ok = spawn({"--headless", "--script", script.string()}, tmp);
    finish(ok);
    EXPECT_EQ(runFolders(), 0);

    const fs::path longScript = write("long.scn", "start 0\nprint scene\nframes 5000000\n");
    Child killed = spawn({"--headless", "--script", longScript.string()}, tmp);
    for (int i = 0; i < 6000 && killed.stdoutText.find("print scene") == std::string::npos; ++i) {
        drain(killed.out, killed.stdoutText);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(killed.pid, SIGKILL);
    finish(killed);
    ASSERT_EQ(runFolders(), 1);

    const fs::path alive = tmp / ("skidline-run-" + std::to_string(getpid()) + "-keep");
    const fs::path oldForm = tmp / "skidline-run-AbCdEf";
    fs::create_directories(alive);
    fs::create_directories(oldForm);
    Child next = spawn({"--headless", "--script", script.string()}, tmp);
    finish(next);
    EXPECT_EQ(runFolders(), 2);
    EXPECT_TRUE(fs::is_directory(alive));
    EXPECT_TRUE(fs::is_directory(oldForm));
}

} // namespace
