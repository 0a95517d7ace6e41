/*
 * Exercises PreferenceStore from outside: typed reads and writes, saving at frame ends, on flush
 * and on close, and its behaviour when the database is damaged, locked, unreadable or out of room.
 * Each test works in its own temporary folder. Saved values are checked by opening another store
 * on the same path, so that they come from disk and not from the first store's memory. Obstacles
 * are made with raw SQLite connections, file permissions, process limits or the budget layer, and
 * the outcome is read from pending writes, listener calls and log lines.
 */
#include "platform/prefs/PreferenceStore.h"

#include "platform/core/Log.h"
#include "budget_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;
using sk::PreferenceStore;

namespace {

// Gives each test an empty folder and a cleared, silenced log. The log is shared by the whole
// process, so its former state is put back afterwards.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "skidline-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so the path is valid only after
        // this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The "sub" folder does not exist yet, so the store has to create it. Tests can also wipe
        // it between cases while helper files directly in dir_ stay.
        file_ = dir_ / "sub" / "prefs.sqlite";
        logWasOn_ = sk::Log::enabled();
        // Tests still search the captured lines while the log is switched off.
        sk::Log::setEnabled(false);
        sk::Log::clear();
    }
    void TearDown() override {
        sk::Log::setEnabled(logWasOn_);
        // With an error code, a file that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void writeFile(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, so a comparison with expected bytes fails instead
    // of throwing.
    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Runs SQL on a database through a separate connection, as another tool would.
    static void runSql(const fs::path& p, const std::string& sql) {
        // SQLite creates a missing database file but not its folder.
        fs::create_directories(p.parent_path());
        sqlite3* db = nullptr;
        // A fatal assertion returns from this helper only; the calling test runs on.
        ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }

    fs::path dir_;
    fs::path file_;
    bool logWasOn_ = true;
};

// A read under another type gives the caller's default but must leave the stored value alone, and
// reading a missing key must not create it or mark anything as pending.
TEST_F(PrefsTest, ReadsGiveTheirDefaultForMissingOrOtherlyTypedKeysAndCreateNothing) {
    auto store = PreferenceStore::openInMemory();
    EXPECT_EQ(store->getInt("Cash"), 0);
    EXPECT_EQ(store->getInt("MY_REWARD_KEY", 7), 7);
    EXPECT_EQ(store->getFloat("MusicVol"), 0.f);
    EXPECT_EQ(store->getFloat("MusicVol", 0.25f), 0.25f);
    EXPECT_EQ(store->getString("Mode"), "");
    EXPECT_EQ(store->getString("Mode", "null"), "null");
    EXPECT_FALSE(store->hasKey("Cash"));
    EXPECT_FALSE(store->hasKey("MusicVol"));
    EXPECT_FALSE(store->hasKey("Mode"));
    EXPECT_TRUE(store->keys().empty());
    EXPECT_FALSE(store->hasPendingWrites());

    store->setInt("i", -42);
    store->setFloat("f", 1.5f);
    store->setString("s", "12"); // text that looks like a number is still text
    EXPECT_EQ(store->getInt("i"), -42);
    EXPECT_EQ(store->getFloat("f"), 1.5f);
    EXPECT_EQ(store->getString("s"), "12");

    // For each key, which reads are under another type than the written one.
    struct Mismatch { const char* key; bool intGivesDefault, floatGivesDefault, textGivesDefault; };
    // The flags say which reads miss: "i" holds an integer, so getInt is skipped while getFloat
    // and getString must return their defaults.
    for (const Mismatch& m : {Mismatch{"i", false, true, true}, Mismatch{"f", true, false, true},
                              Mismatch{"s", true, true, false}}) {
        SCOPED_TRACE(m.key);
        // The defaults 99, 9.5 and "d" differ from everything stored, so a returned default cannot
        // be mistaken for a value.
        if (m.intGivesDefault) { EXPECT_EQ(store->getInt(m.key, 99), 99); }
        if (m.floatGivesDefault) { EXPECT_EQ(store->getFloat(m.key, 9.5f), 9.5f); }
        if (m.textGivesDefault) { EXPECT_EQ(store->getString(m.key, "d"), "d"); }
        EXPECT_TRUE(store->hasKey(m.key));
    }

    // The type is the one last written.
    store->setString("i", "now text");
    EXPECT_EQ(store->getInt("i", 5), 5);
    EXPECT_EQ(store->getString("i"), "now text");
    // Keys come back sorted, and "i" is listed once although it was written under two types.
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"f", "i", "s"}));
}

// The listener and entries() must agree on type names and value text, so that a value looks the
// same in both places.
TEST_F(PrefsTest, WriteListenerSeesEverySetAndEntriesPrintTheSameWay) {
    auto store = PreferenceStore::openInMemory();
    std::vector<std::tuple<std::string, std::string, std::string>> seen;
    store->setWriteListener([&](const std::string& k, const std::string& t, const std::string& v) {
        seen.emplace_back(k, t, v);
    });
    store->setInt("Cash", 510);
    store->setInt("Cash", 510); // unchanged value: still a write the timeline shows
    store->setFloat("SfxVol", 0.1f);
    store->setString("Policy", "yes");
    using T = std::tuple<std::string, std::string, std::string>;
    // 0.1f has to print as "0.1", not with the extra digits of its nearest binary value.
    EXPECT_EQ(seen, (std::vector<T>{{"Cash", "int", "510"}, {"Cash", "int", "510"}, {"SfxVol", "float", "0.1"},
                                    {"Policy", "string", "yes"}}));

    auto entries = store->entries();
    // Four writes leave three entries, because Cash was written twice. They are ordered by key,
    // which puts SfxVol last, at index 2.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "Cash");
    EXPECT_EQ(entries[1].key, "Policy");
    EXPECT_EQ(entries[2].typeName, "float");
    EXPECT_EQ(entries[2].valueText, "0.1");
}

// Each check opens a second store while the first is still open, so closing the first cannot be
// what saved the data.
TEST_F(PrefsTest, CommitFrameWritesToDiskWhileTheStoreIsStillOpen) {
    auto store = PreferenceStore::open(file_);
    ASSERT_TRUE(store->persistent());
    // The explicit length keeps the zero byte: "a", zero, "b" and the two bytes of an accented
    // letter make 5. Without it the string would end after "a".
    const std::string awkward("a\0b\xc3\xa9", 5);
    store->setInt("Cash", std::numeric_limits<int>::min());
    store->setInt("SelectedPlayer", std::numeric_limits<int>::max());
    store->setFloat("MusicVol", 0.75f);
    store->setString("LastRewardTime", "2024-05-01T10:00:00.0000000+02:00");
    store->setString("Empty", "");
    store->setString(awkward, awkward);

    // Not committed yet: a second reader sees nothing.
    EXPECT_FALSE(PreferenceStore::open(file_)->hasKey("Cash"));

    store->commitFrame();
    EXPECT_FALSE(store->hasPendingWrites());
    auto other = PreferenceStore::open(file_);
    EXPECT_EQ(other->getInt("Cash"), std::numeric_limits<int>::min());
    EXPECT_EQ(other->getInt("SelectedPlayer"), std::numeric_limits<int>::max());
    EXPECT_EQ(other->getFloat("MusicVol"), 0.75f);
    EXPECT_EQ(other->getString("LastRewardTime"), "2024-05-01T10:00:00.0000000+02:00");
    // An empty string is a stored value, not a missing key, so the default "x" must not appear.
    EXPECT_TRUE(other->hasKey("Empty"));
    EXPECT_EQ(other->getString("Empty", "x"), "");
    EXPECT_EQ(other->getString(awkward), awkward);

    // A retyped key comes back under its new type only.
    store->setString("Cash", "text");
    store->commitFrame();
    other = PreferenceStore::open(file_);
    EXPECT_EQ(other->getInt("Cash", 3), 3);
    EXPECT_EQ(other->getString("Cash"), "text");
    // A healthy store logs nothing under its own prefix.
    EXPECT_FALSE(sk::Log::contains("prefs:"));
}

TEST_F(PrefsTest, ClosingTheStoreSavesWhatTheLastFrameLeftDirty) {
    // The temporary store is destroyed at the end of this statement, so only its destructor can
    // have saved the value; no frame was committed.
    PreferenceStore::open(file_)->setInt("Currency", 500);
    EXPECT_EQ(PreferenceStore::open(file_)->getInt("Currency"), 500);
}

TEST_F(PrefsTest, FloatsComeBackBitForBit) {
    // These are values that a detour through text or a plain REAL column could change: negative
    // zero, the smallest denormal, the infinities and two NaNs with payload bits. SQLite, for one,
    // stores a NaN bound as a double as NULL.
    const std::vector<float> values = {
        0.1f, -0.0f, 1.0f / 3.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::bit_cast<float>(0x7fc01234u), std::bit_cast<float>(0xffbfffffu)};
    {
        auto store = PreferenceStore::open(file_);
        for (size_t i = 0; i < values.size(); ++i) store->setFloat("f" + std::to_string(i), values[i]);
        store->commitFrame();
    }
    auto store = PreferenceStore::open(file_);
    // Bits are compared because a NaN never equals itself and -0.0 equals 0.0. The default 7 shows
    // up if a key is missing.
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store->getFloat("f" + std::to_string(i), 7.f)),
                  std::bit_cast<std::uint32_t>(values[i]))
            << "value " << i;
}

// What the store makes of a damaged or unusable file: only SQLite's own "corrupt" or "not a
// database" moves a regular file aside; everything else is left exactly as found while the store
// runs from memory, and a bad row costs only itself.
TEST_F(PrefsTest, DamagedStoresAreMovedAsideOnlyWhenCorruptAndOtherwiseLeftAlone) {
    // MovedAside means the old bytes end up under the ".corrupt-1" name and a fresh store takes
    // over. LeftAlone means nothing at the path changes and writes stay pending. Opened means the
    // file is used in place.
    enum class Outcome { MovedAside, LeftAlone, Opened };
    // One good row of type 1, an integer. The cases below add a bad row to it, and Good must still
    // read 5 afterwards.
    const std::string layout =
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, ivalue INTEGER, fvalue REAL, svalue TEXT);"
        "INSERT INTO prefs VALUES('Good', 1, 5, NULL, NULL);";
    // Each case plants its obstacle at the given path through make; check() then runs the same
    // steps for all and judges them by outcome.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        Outcome outcome;
        bool asOtherUser = false; // permissions bind only a user who is not the file's owner or root
    };
    // Both helpers capture their text by value, because the returned function runs long after the
    // argument is gone.
    auto bytes = [](std::string b) { return [b](const fs::path& f) { writeFile(f, b); }; };
    auto sql = [](std::string q) { return [q](const fs::path& f) { runSql(f, q); }; };
    const Case cases[] = {
        {"garbage bytes", bytes(std::string(4096, '\x5a')), Outcome::MovedAside},
        {"truncated database header", bytes(std::string("SQLite format 3") + '\0' + "\x10\x00"), Outcome::MovedAside},
        // An empty file is an empty database to SQLite: nothing to keep, so it is used as is.
        {"empty file", bytes(""), Outcome::Opened},
        {"other program's database", sql("CREATE TABLE scores(name TEXT, points INTEGER);"), Outcome::LeftAlone},
        {"prefs table of another layout", sql("CREATE TABLE prefs(k TEXT, v BLOB);"), Outcome::LeftAlone},
        {"prefs table without a unique key",
         sql("CREATE TABLE prefs(key TEXT, type INTEGER, ivalue INTEGER, fvalue REAL, svalue TEXT);"), Outcome::LeftAlone},
        {"unknown type code", sql(layout + "INSERT INTO prefs VALUES('Bad', 9, 1, NULL, NULL);"), Outcome::Opened},
        {"integer row holding text", sql(layout + "INSERT INTO prefs VALUES('Bad', 1, 'lots', NULL, NULL);"), Outcome::Opened},
        {"integer row out of 32-bit range", sql(layout + "INSERT INTO prefs VALUES('Bad', 1, 4294967296, NULL, NULL);"),
         Outcome::Opened},
        {"text row without text", sql(layout + "INSERT INTO prefs VALUES('Bad', 3, NULL, NULL, NULL);"), Outcome::Opened},
        {"key that is not text", sql(layout + "INSERT INTO prefs VALUES(7, 1, 1, NULL, NULL);"), Outcome::Opened},
        {"garbage write-ahead log", [&](const fs::path& f) {
             // SQLite ignores a log whose header is not valid, so the rows in the main file must
             // still be read.
             runSql(f, layout);
             writeFile(f.string() + "-wal", std::string(8192, '\x33'));
         }, Outcome::Opened},
        {"folder under the name", [](const fs::path& f) { writeFile(f / "keep.txt", "mine"); }, Outcome::LeftAlone},
        {"named pipe under the name", [](const fs::path& f) {
             // A plain blocking open for reading would wait for a writer that never comes, so a
             // hang here would also show a fault.
             fs::create_directories(f.parent_path());
             ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
         }, Outcome::LeftAlone},
        {"link to a file that is no database", [&](const fs::path& f) {
             // The target holds the same bytes as the first case, yet the outcome differs: behind
             // a link, even a corrupt file is not moved. It lies outside "sub", in the test's own
             // folder.
             writeFile(dir_ / "elsewhere.bin", std::string(4096, '\x5a'));
             fs::create_directories(f.parent_path());
             fs::create_symlink(dir_ / "elsewhere.bin", f);
         }, Outcome::LeftAlone},
        {"file it may not read", [&](const fs::path& f) {
             runSql(f, layout);
             // Write permission alone: the file is there and has an owner, but its content cannot
             // be examined, so it must not be judged corrupt.
             fs::permissions(f, fs::perms::owner_write);
         }, Outcome::LeftAlone, true},
        {"read-only file", [&](const fs::path& f) {
             runSql(f, layout);
             fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         }, Outcome::LeftAlone, true},
        {"write-ahead log it may not read", [&](const fs::path& f) {
             runSql(f, layout);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
             // In WAL mode the added row stays in the log at first, so the log holds data that the
             // main file lacks.
             sqlite3_exec(db, "PRAGMA journal_mode=WAL; INSERT INTO prefs VALUES('More', 1, 6, NULL, NULL);", nullptr,
                          nullptr, nullptr);
             // Copy the log aside while the connection keeps it, and put it back unreadable.
             fs::copy_file(f.string() + "-wal", dir_ / "wal.copy");
             // Closing the last connection folds the log into the database and deletes it, so the
             // saved copy has to be put back afterwards.
             sqlite3_close_v2(db);
             fs::copy_file(dir_ / "wal.copy", f.string() + "-wal", fs::copy_options::overwrite_existing);
             fs::permissions(f.string() + "-wal", fs::perms::owner_write);
         }, Outcome::LeftAlone, true},
    };

    // The checks, as a text of what went wrong ("" when all is well), so that a case can run
    // in a child process under another user.
    auto check = [&](const Case& c) -> std::string {
        std::string wrong;
        // Collects every failed check, separated by "; ", instead of stopping at the first.
        auto expect = [&](bool ok, const char* what) {
            if (!ok) wrong += std::string(wrong.empty() ? "" : "; ") + what;
        };
        std::error_code ec;
        // symlink_status looks at the name itself, so a link replaced by a regular file would be
        // noticed.
        const auto before = fs::symlink_status(file_, ec).type();
        // Content is kept only for a regular file this user can read. Links are followed, so for
        // the link case these are the target's bytes. Folders, the pipe and unreadable files give
        // an empty string, which skips the content comparison below.
        const std::string original = fs::is_regular_file(file_, ec) && access(file_.c_str(), R_OK) == 0 ? readFile(file_) : "";
        const fs::path aside = file_.string() + ".corrupt-1";
        int reports = 0;
        std::string reason;
        {
            // The inner block closes the store before the files are examined, so anything its
            // destructor does is judged too.
            auto store = PreferenceStore::open(file_);
            // The listener is attached after the open, so a failure met while opening still has to
            // reach it later to be counted.
            store->setProblemListener([&](const std::string& r) {
                ++reports;
                reason = r;
            });
            store->setInt("Cash", 10);
            store->commitFrame();
            // The second commit shows that a lasting problem is not reported again.
            store->commitFrame();
            expect(store->getInt("Cash") == 10, "the session's own write reads back");
            if (c.outcome == Outcome::LeftAlone) {
                expect(store->hasPendingWrites(), "writes stay pending while nothing can be saved");
                expect(reports == 1 && reason == store->problem() && !reason.empty(), "one report with the reason");
            } else {
                expect(store->persistent() && !store->hasPendingWrites(), "the store saves");
                expect(reports == 0 && store->problem().empty(), "no problem reported");
            }
            // An empty file has no rows, so there is no Good to look for.
            if (c.outcome == Outcome::Opened && std::string(c.name) != "empty file")
                expect(store->getInt("Good") == 5 && !store->hasKey("Bad"), "readable rows kept, the bad one skipped");
        }
        // Compares two truths, so it fails both when a corrupt file stays in place and when any
        // other file is moved.
        expect(fs::exists(aside, ec) == (c.outcome == Outcome::MovedAside), "moved aside exactly when corrupt");
        if (c.outcome == Outcome::MovedAside) {
            expect(readFile(aside) == original, "bytes moved aside as found");
            expect(PreferenceStore::open(file_)->getInt("Cash") == 10, "the fresh store saved");
        } else if (c.outcome == Outcome::LeftAlone) {
            expect(fs::symlink_status(file_, ec).type() == before, "the name is still what it was");
            if (!original.empty()) expect(readFile(file_) == original, "the file is untouched");
        }
        return wrong;
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the store's folder, since a leftover log or aside file would
        // change the next outcome.
        fs::remove_all(dir_ / "sub");
        fs::remove(dir_ / "wal.copy");
        sk::Log::clear();
        c.make(file_);
        // An ordinary user is bound by the permissions the case has set and can run it directly.
        // Root ignores them, so the case needs another user.
        if (!c.asOtherUser || geteuid() != 0) {
            EXPECT_EQ(check(c), "");
            continue;
        }
        // As root, run the case as nobody, who may read the folders but not the locked file.
        fs::permissions(dir_, fs::perms::all);
        // mkdtemp makes a folder that only its owner may enter, so it is opened up along with
        // "sub"; otherwise the folder would stop the child, not the file under test.
        fs::permissions(dir_ / "sub", fs::perms::all);
        int pipeFd[2];
        ASSERT_EQ(pipe(pipeFd), 0);
        // Assertion failures recorded in a child process would not reach the parent's test
        // results, so the child sends its findings through the pipe as text.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFd[0]);
            // The group is changed first, because after setuid the process no longer has the right
            // to change it.
            std::string wrong = setgid(65534) == 0 && setuid(65534) == 0 ? check(c) : "cannot become nobody";
            if (write(pipeFd[1], wrong.data(), wrong.size()) < 0) _exit(2);
            // _exit skips the fixture's teardown and the test runner's own ending, which belong to
            // the parent alone.
            _exit(0);
        }
        // The parent's copy of the write end must be closed, or the read loop below would never
        // see the end of the data.
        close(pipeFd[1]);
        std::string got;
        char buf[512];
        // Reading to the end before waiting keeps a child with a long message from blocking on a
        // full pipe.
        for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
        close(pipeFd[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(got, "");
    }
}

// The problem passes: once the obstacle is gone the next flush saves everything kept pending.
TEST_F(PrefsTest, AStoreThatCouldNotBeOpenedSavesOnceTheFileCanBeWritten) {
    // Writing a file below file_ turns the store's own path into a folder that is not empty.
    writeFile(file_ / "keep.txt", "mine");
    auto store = PreferenceStore::open(file_);
    EXPECT_FALSE(store->persistent());
    EXPECT_NE(store->problem().find("folder"), std::string::npos);
    store->setInt("Cash", 40);
    store->setString("Mode", "drift");
    for (int i = 0; i < 200; ++i) store->commitFrame(); // retries thin out, none of them harms the folder
    EXPECT_EQ(readFile(file_ / "keep.txt"), "mine");
    fs::remove_all(file_);
    // Within a second's worth of frames a commit tries the file again.
    for (int i = 0; i < 70 && !store->persistent(); ++i) store->commitFrame();
    EXPECT_TRUE(store->persistent());
    EXPECT_FALSE(store->hasPendingWrites());
    EXPECT_EQ(store->problem(), "");
    // Opened while the first store is still alive, so the values must already be on disk.
    auto again = PreferenceStore::open(file_);
    EXPECT_EQ(again->getInt("Cash"), 40);
    EXPECT_EQ(again->getString("Mode"), "drift");
}

// Saving that fails for the whole session: the player hears of it once, the game plays on with
// its values, and the store file is never replaced.
TEST_F(PrefsTest, SavingThatFailsAllSessionIsReportedOnceAndKeepsTheValues) {
    // Both tables have the columns the store needs, so opening works and only the writes fail: the
    // CHECK admits nothing but an empty key, and the trigger aborts each insert.
    const struct {
        const char* name;
        std::string sql;
    } cases[] = {
        {"a CHECK that refuses every write", "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                                             "ivalue INTEGER, fvalue REAL, svalue TEXT, CHECK(key = ''));"},
        {"a trigger that aborts", "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                                  "ivalue INTEGER, fvalue REAL, svalue TEXT);"
                                  "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "sub");
        runSql(file_, c.sql);
        int reports = 0;
        {
            auto store = PreferenceStore::open(file_);
            store->setProblemListener([&](const std::string&) { ++reports; });
            // Ten frames write 100 to 109. Each commit fails, and the newest value must still be
            // the one read back.
            for (int frame = 0; frame < 10; ++frame) {
                store->setInt("Cash", 100 + frame);
                store->commitFrame();
            }
            // An explicit flush fails as well, and must not add a second report.
            store->flush();
            EXPECT_EQ(reports, 1);
            EXPECT_FALSE(store->problem().empty());
            EXPECT_TRUE(store->hasPendingWrites());
            EXPECT_EQ(store->getInt("Cash"), 109);
        }
        // Checked after the store has closed: a refused write is no sign of corruption, so the
        // file keeps its name.
        EXPECT_FALSE(fs::exists(file_.string() + ".corrupt-1"));
    }
}

// A full disk, as a file-size limit stands in for one: the commit fails, nothing is moved aside,
// and once there is room again the pending writes land.
TEST_F(PrefsTest, AFullDiskKeepsTheWritesUntilThereIsRoomAgain) {
    auto store = PreferenceStore::open(file_);
    ASSERT_TRUE(store->persistent());
    store->setInt("Cash", 1);
    store->flush();
    int reports = 0;
    store->setProblemListener([&](const std::string&) { ++reports; });

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that SQLite can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // The limit holds for each file on its own, not for their sum. The 64 KB string cannot fit
    // into a file of 4096 bytes.
    tight.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    store->setInt("Cash", 500);
    store->setString("Big", std::string(64 * 1024, 'x'));
    store->commitFrame();
    // The result is kept in a variable and checked after the limit is lifted, because the limit
    // binds the whole process, including test output that goes to a file.
    const bool failedWhileFull = store->hasPendingWrites();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failedWhileFull);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(fs::exists(file_.string() + ".corrupt-1"));
    for (int i = 0; i < 10 && store->hasPendingWrites(); ++i) store->commitFrame();
    EXPECT_FALSE(store->hasPendingWrites());
    store.reset();
    EXPECT_EQ(PreferenceStore::open(file_)->getInt("Cash"), 500);
}

// A disk with little room: a store whose data fits takes every write, its log included, and what
// cannot fit waits in memory until there is room.
TEST_F(PrefsTest, ANearlyFullDiskTakesEveryWriteThatFits) {
    testvfs::BudgetVfs disk(1 << 20);
    fs::create_directories(file_.parent_path());
    // Only this store uses the limited layer; stores opened without the name use SQLite's default
    // one.
    auto store = PreferenceStore::open(file_, testvfs::BudgetVfs::kName);
    ASSERT_TRUE(store->persistent());
    std::vector<std::string> told;
    store->setProblemListener([&](const std::string& reason) { told.push_back(reason); });
    // Recovery goes into the same list as the problems, so one vector shows both the count and the
    // order.
    store->setRecoveryListener([&] { told.push_back("again"); });

    // 1,500 frames of 200 bytes each over 100 keys: 20 KB of data, some 6 MB of log written.
    auto text = [](int frame) { return std::to_string(frame) + std::string(196, 'x'); };
    int pendingFrames = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        store->setString("Key" + std::to_string(frame % 100), text(frame));
        store->commitFrame();
        // Adds one for each frame that ends with something unsaved, so a single late commit is
        // enough to fail the test.
        pendingFrames += store->hasPendingWrites();
    }
    EXPECT_EQ(pendingFrames, 0);
    // The message is evaluated only when the check fails, and then the list has a first element.
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_LE(testvfs::BudgetVfs::used(), 1 << 20);

    // Less room than a value needs: it stays pending, the player is told, and it lands once
    // room is made.
    testvfs::BudgetVfs::setBudget(testvfs::BudgetVfs::used() + 1024);
    store->setString("Big", std::string(2 << 20, 'y'));
    for (int i = 0; i < 20; ++i) store->commitFrame();
    EXPECT_TRUE(store->hasPendingWrites());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("full"), std::string::npos) << told[0];
    // 16 MB holds the 2 MB value even though it is written to the log as well as to the database.
    testvfs::BudgetVfs::setBudget(16 << 20);
    for (int i = 0; i < 10 && store->hasPendingWrites(); ++i) store->commitFrame();
    EXPECT_FALSE(store->hasPendingWrites());
    EXPECT_EQ(told.size(), 2u);
    store.reset();

    // Read through the default layer, after the limited store has been closed.
    auto again = PreferenceStore::open(file_);
    // Key k was last written in frame 1400 + k: frame 1437, for example, wrote Key37, since 1437 %
    // 100 is 37.
    for (int k = 0; k < 100; ++k) EXPECT_EQ(again->getString("Key" + std::to_string(k)), text(1400 + k));
    EXPECT_EQ(again->getString("Big").size(), 2u << 20);
}

// A store whose rows are sound and only its key index is damaged is mended where it is.
TEST_F(PrefsTest, ADamagedKeyIndexIsRebuiltWithEveryKeyKept) {
    // Each case edits the root page of the index directly. A hundred short keys fit on that one
    // page, so the key searched for is found there. Changing its first letter to 'z' leaves it in
    // the middle of the page although it now sorts after all the others.
    const struct {
        const char* name;
        std::function<void(std::string& page)> damage;
    } cases[] = {
        {"a wrong count in the page header", [](std::string& page) { page[7] = 50; }},
        {"a key that sorts out of place", [](std::string& page) { page[page.find("Key1050")] = 'z'; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "sub");
        {
            auto store = PreferenceStore::open(file_);
            // Closing the store at the end of this block saves the hundred keys.
            for (int k = 0; k < 100; ++k) store->setInt("Key" + std::to_string(1000 + k), k);
        }
        // Moves everything from the log into the main file, so that the bytes edited below are the
        // current ones and no newer page in a log hides the damage.
        runSql(file_, "PRAGMA wal_checkpoint(TRUNCATE)");
        size_t indexRoot = 0;
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
            sqlite3_stmt* q = nullptr;
            // The index comes from the table's key constraint, and SQLite lists its first page in
            // the schema table.
            sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &q, nullptr);
            ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
            indexRoot = static_cast<size_t>(sqlite3_column_int(q, 0));
            sqlite3_finalize(q);
            sqlite3_close(db);
        }
        std::string bytes = readFile(file_);
        // SQLite keeps the page size in bytes 16 and 17 of the file, high byte first: 16 and 0
        // give 256 * 16 + 0 = 4096. The casts stop bytes above 127 from turning negative.
        const size_t pageSize = 256 * static_cast<unsigned char>(bytes[16]) + static_cast<unsigned char>(bytes[17]);
        // Pages are numbered from 1, so with 4096-byte pages a root page of 3 starts at byte 8192.
        std::string page = bytes.substr((indexRoot - 1) * pageSize, pageSize);
        c.damage(page);
        bytes.replace((indexRoot - 1) * pageSize, pageSize, page);
        writeFile(file_, bytes);
        sk::Log::clear();

        auto store = PreferenceStore::open(file_);
        EXPECT_TRUE(store->persistent());
        EXPECT_EQ(store->keys().size(), 100u);
        // The value comes from the table row, which was not touched, so it must survive even when
        // the index entry for this very key was damaged.
        EXPECT_EQ(store->getInt("Key1050"), 50);
        EXPECT_FALSE(fs::exists(file_.string() + ".corrupt-1"));
        EXPECT_TRUE(sk::Log::contains("rebuilt the damaged key index"));
        // A write to the mended key and a fresh open show that the rebuilt index also works for
        // updates and adds no duplicate.
        store->setInt("Key1050", 51);
        store.reset();
        auto again = PreferenceStore::open(file_);
        EXPECT_EQ(again->getInt("Key1050"), 51);
        EXPECT_EQ(again->keys().size(), 100u);
    }
}

// A link to an empty file is not taken for a new store: the file it points at is kept as it is.
TEST_F(PrefsTest, ALinkToAnEmptyFileIsNeverWrittenOver) {
    // The target lies outside the store's folder, as another program's file would.
    const fs::path other = dir_ / "other.txt";
    writeFile(other, "");
    fs::create_directories(file_.parent_path());
    fs::create_symlink(other, file_);
    auto store = PreferenceStore::open(file_);
    EXPECT_FALSE(store->persistent());
    EXPECT_NE(store->problem().find("link to an empty file"), std::string::npos) << store->problem();
    store->setInt("Cash", 5);
    for (int i = 0; i < 100; ++i) store->commitFrame();
    store->flush();
    // Had SQLite opened the path for saving, its header and first page would have gone through the
    // link into this file.
    EXPECT_EQ(fs::file_size(other), 0u);
    EXPECT_TRUE(fs::is_symlink(file_));
}

// A file that stays unusable is logged once for its reason, not at every retry.
TEST_F(PrefsTest, AStoreThatCannotBeOpenedIsLoggedOnceForItsReason) {
    // A folder under the store's name cannot be opened, however often it is tried.
    fs::create_directories(file_);
    auto store = PreferenceStore::open(file_);
    for (int i = 0; i < 400; ++i) {
        // The value changes in every frame, so there is always something to save and a reason to
        // retry.
        store->setInt("Cash", i);
        store->commitFrame();
    }
    size_t lines = 0;
    // Each comparison adds 0 or 1, so this counts the matching lines.
    for (const auto& line : sk::Log::lines()) lines += line.find("cannot open") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

// Two copies of the game starting on a new store at once: the one that meets the other's lock
// says nothing at first, and saves once the lock is gone.
TEST_F(PrefsTest, AStoreLockedAtItsFirstOpenIsNoNewsAndSavesOnceFree) {
    fs::create_directories(file_.parent_path());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, before the store has had a chance to create
    // its table.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    int reports = 0;
    auto store = PreferenceStore::open(file_);
    store->setProblemListener([&](const std::string&) { ++reports; });
    store->setInt("Cash", 7);
    store->commitFrame();
    EXPECT_EQ(reports, 0);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The attempts may be spaced out, so up to 200 frames are allowed; the loop ends with the
    // first one that saves.
    for (int i = 0; i < 200 && store->hasPendingWrites(); ++i) store->commitFrame();
    EXPECT_TRUE(store->persistent());
    EXPECT_FALSE(store->hasPendingWrites());
    EXPECT_EQ(reports, 0);
    store.reset();
    EXPECT_EQ(PreferenceStore::open(file_)->getInt("Cash"), 7);
}

// An aside name already in use is never overwritten. With number 1 taken beforehand, the two
// corrupt files must go to 2 and 3.
TEST_F(PrefsTest, EachCorruptDatabaseGetsItsOwnAsideName) {
    writeFile(file_.string() + ".corrupt-1", "earlier copy");
    writeFile(file_, "not a database, first time");
    // The store is dropped at once: opening and closing it is enough to move the file, with no
    // write needed.
    PreferenceStore::open(file_);
    writeFile(file_, "not a database, second time");
    PreferenceStore::open(file_);
    EXPECT_EQ(readFile(file_.string() + ".corrupt-1"), "earlier copy");
    EXPECT_EQ(readFile(file_.string() + ".corrupt-2"), "not a database, first time");
    EXPECT_EQ(readFile(file_.string() + ".corrupt-3"), "not a database, second time");
}

TEST_F(PrefsTest, WithNoUsableLocationTheStoreKeepsWorkingFromMemory) {
    writeFile(dir_ / "blocker", "a file where the folder should be");
    // A regular file stands where a folder is needed, so the path cannot be created at all, even
    // by root.
    const fs::path file = dir_ / "blocker" / "skidline" / "prefs.sqlite";
    auto store = PreferenceStore::open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(sk::Log::contains(file.string()));
    EXPECT_TRUE(sk::Log::contains("memory only"));
    EXPECT_FALSE(store->problem().empty());
    store->setInt("Cash", 20);
    // Neither saving call can succeed here, and neither may lose the value or end the program.
    store->commitFrame();
    store->flush();
    EXPECT_EQ(store->getInt("Cash"), 20);
}

// Two commits fail for the same cause, yet one log line is expected. Values from both frames wait
// together and are saved together.
TEST_F(PrefsTest, AFailedCommitLogsOnceAndIsRetriedWithinAFewFrames) {
    auto store = PreferenceStore::open(file_);
    ASSERT_TRUE(store->persistent());

    // Another connection holds the write lock.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->setInt("Cash", 30);
    store->commitFrame();
    EXPECT_TRUE(store->hasPendingWrites());
    store->setInt("ClipID", 2);
    store->commitFrame();
    EXPECT_TRUE(store->hasPendingWrites());
    EXPECT_EQ(store->getInt("Cash"), 30);
    size_t failures = 0;
    for (const auto& line : sk::Log::lines()) failures += line.find("cannot save") != std::string::npos;
    EXPECT_EQ(failures, 1u);

    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    // The retry may skip some frames after a failure, but has to come within ten.
    for (int i = 0; i < 10 && store->hasPendingWrites(); ++i) store->commitFrame();
    EXPECT_FALSE(store->hasPendingWrites());
    auto other = PreferenceStore::open(file_);
    EXPECT_EQ(other->getInt("Cash"), 30);
    EXPECT_EQ(other->getInt("ClipID"), 2);
}

// Another program holding the write lock for long: no frame waits for it, the player hears of it
// once it has lasted a few seconds and again once saving works, and nothing written is lost.
TEST_F(PrefsTest, ALockedStoreNeverStallsAFrameAndIsToldOnceItLasts) {
    auto store = PreferenceStore::open(file_);
    ASSERT_TRUE(store->persistent());
    double now = 100.0;
    // The store takes its time from this variable, so five seconds of game time pass without
    // waiting for them.
    store->setClock([&] { return now; });
    std::vector<std::string> told;
    store->setProblemListener([&](const std::string& reason) { told.push_back(reason); });
    store->setRecoveryListener([&] { told.push_back("again"); });

    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &blocker), SQLITE_OK);
    // The insert leaves the other connection with a real change in an open transaction; the
    // rollback below discards it.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE; INSERT INTO prefs(key, type, ivalue) VALUES('x', 1, 1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Five seconds of frames at 60 a second. Waiting for the lock in each would take 20 ms or
    // more a frame; trying without waiting takes a small fraction of that.
    const auto start = std::chrono::steady_clock::now();
    size_t toldBefore = 0;
    for (int frame = 0; frame < 300; ++frame) {
        now += 1.0 / 60.0;
        store->setInt("Cash", frame);
        store->commitFrame();
        // Remembers the number of reports just before the time limit is reached. The 0.1 seconds,
        // six frames, keep rounding in the summed clock from mattering.
        if (now < 100.0 + PreferenceStore::kTellAfterSeconds - 0.1) toldBefore = told.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // This is real time, not the store's clock. Waiting 20 ms in each of 300 frames would take 6
    // seconds, twice this bound.
    EXPECT_LT(seconds, 3.0);
    EXPECT_EQ(toldBefore, 0u);
    // The clock ends near 105, so the report must have come within five seconds, and only once
    // although the lock went on.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("locked"), std::string::npos) << told[0];
    EXPECT_TRUE(store->hasPendingWrites());

    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    for (int i = 0; i < 10 && store->hasPendingWrites(); ++i) store->commitFrame();
    EXPECT_FALSE(store->hasPendingWrites());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1], "again");
    EXPECT_EQ(store->problem(), "");
    // The last of the 300 frames wrote 299; the earlier values were replaced while they waited.
    EXPECT_EQ(PreferenceStore::open(file_)->getInt("Cash"), 299);
}

// The store is opened only in the child, after the fork, so no SQLite connection is shared between
// the processes.
TEST_F(PrefsTest, AKilledGameKeepsEverythingCommittedAtAFrameEndOrFlushed) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = PreferenceStore::open(file_);
        // Exit codes 3 and 4 are told apart in the parent's message from the expected death by
        // signal.
        if (!store->persistent()) _exit(3);
        store->setInt("Cash", 100);
        store->setString("Mode", "drift");
        store->commitFrame();
        store->setInt("MY_REWARD_KEY", 250);
        store->flush();
        store->setInt("Cash", 999); // this frame never ends
        store->setInt("LastReward", 4);
        // SIGKILL cannot be caught and runs no destructors, so the save on close has no chance to
        // help.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    auto store = PreferenceStore::open(file_);
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->getString("Mode"), "drift");
    EXPECT_EQ(store->getInt("MY_REWARD_KEY"), 250);
    // The 999 was set after the flush in a frame that was never committed, so the last committed
    // value has to return.
    EXPECT_EQ(store->getInt("Cash"), 100);
    EXPECT_FALSE(store->hasKey("LastReward"));
    EXPECT_FALSE(sk::Log::contains("prefs:"));
}

TEST_F(PrefsTest, DefaultPathFollowsTheDataHome) {
    // Copies the value, because a later setenv may invalidate the pointer that getenv returned,
    // and keeps an unset variable apart from an empty one.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");

    setenv("XDG_DATA_HOME", "/data/home", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(PreferenceStore::defaultPath(), fs::path("/data/home/skidline/prefs.sqlite"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PreferenceStore::defaultPath(), fs::path("/home/player/.local/share/skidline/prefs.sqlite"));
    // An empty XDG_DATA_HOME counts as unset, so the path falls back to HOME instead of starting
    // at the root.
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(PreferenceStore::defaultPath(), fs::path("/home/player/.local/share/skidline/prefs.sqlite"));

    // The environment belongs to the whole process, so later tests need it back exactly. The
    // checks above do not stop the test when they fail, so these lines are still reached.
    if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (home) setenv("HOME", home->c_str(), 1); else unsetenv("HOME");
}

} // namespace
