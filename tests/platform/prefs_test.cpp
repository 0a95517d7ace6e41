/*
 * Exercises PreferenceStore on SQLite files in a throwaway folder made for each test, and in
 * memory where the disk plays no part. Values go in through the setters and wait as pending writes
 * until commitFrame, flush or the closing of the store saves them; the tests prove a save by
 * opening another store on the same path. Plain file writes and a direct SQLite connection set up
 * the hard cases: damaged files, foreign tables and a held write lock. Problems are recognised by
 * the text the store leaves in the shared log, so the fixture clears the log before a test starts.
 */
#include "platform/prefs/PreferenceStore.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;
using sk::PreferenceStore;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place with a unique suffix, so it needs the
        // writable buffer of a named string, and tmpl holds the real folder name afterwards.
        std::string tmpl = (fs::temp_directory_path() / "skidline-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The "sub" folder is deliberately not created here. Tests that open the store straight
        // away therefore also require open() to make the parent folder.
        file_ = dir_ / "sub" / "prefs.sqlite";
        logWasOn_ = sk::Log::enabled();
        // Tests still search the log after this call, so they rely on lines being recorded while
        // logging is switched off.
        sk::Log::setEnabled(false);
        sk::Log::clear();
    }
    void TearDown() override {
        sk::Log::setEnabled(logWasOn_);
        std::error_code ec;
        // With an error_code, remove_all reports trouble through ec and not by throwing, so a
        // failed cleanup does not fail a test that passed.
        fs::remove_all(dir_, ec);
    }

    // Replaces the whole content if the file exists, because an ofstream opened this way
    // truncates. The stream is a temporary, so the bytes are flushed and the file closed before
    // the function returns.
    static void writeFile(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // Builds the string from an iterator range, which keeps NUL bytes. A file that cannot be
        // opened gives an empty string and no error.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Runs SQL on a database through a separate connection, as another tool would.
    static void runSql(const fs::path& p, const std::string& sql) {
        // SQLite creates a missing database file but not a missing folder.
        fs::create_directories(p.parent_path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        // err stays null when the SQL succeeds, and sqlite3_free accepts null, so both outcomes
        // share this cleanup.
        sqlite3_free(err);
        sqlite3_close(db);
    }

    fs::path dir_;
    fs::path file_;
    bool logWasOn_ = true;
};

TEST_F(PrefsTest, ReadsGiveTheirDefaultForMissingOrOtherlyTypedKeysAndCreateNothing) {
    auto store = PreferenceStore::openInMemory();
    EXPECT_EQ(store->getInt("Cash"), 0);
    EXPECT_EQ(store->getInt("MY_REWARD_KEY", 7), 7);
    EXPECT_EQ(store->getFloat("MusicVol"), 0.f);
    EXPECT_EQ(store->getFloat("MusicVol", 0.25f), 0.25f);
    EXPECT_EQ(store->getString("Mode"), "");
    EXPECT_EQ(store->getString("Mode", "null"), "null");
    // The reads above, with and without an explicit default, must not have stored that default as
    // a value.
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
    for (const Mismatch& m : {Mismatch{"i", false, true, true}, Mismatch{"f", true, false, true},
                              Mismatch{"s", true, true, false}}) {
        SCOPED_TRACE(m.key);
        if (m.intGivesDefault) { EXPECT_EQ(store->getInt(m.key, 99), 99); }
        if (m.floatGivesDefault) { EXPECT_EQ(store->getFloat(m.key, 9.5f), 9.5f); }
        if (m.textGivesDefault) { EXPECT_EQ(store->getString(m.key, "d"), "d"); }
        // A read under the wrong type falls back to its default but must leave the entry in place.
        EXPECT_TRUE(store->hasKey(m.key));
    }

    // The type is the one last written.
    store->setString("i", "now text");
    EXPECT_EQ(store->getInt("i", 5), 5);
    EXPECT_EQ(store->getString("i"), "now text");
    // Keys come back sorted, not in the order i, f, s in which they were written, and the retyped
    // "i" is listed once.
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"f", "i", "s"}));
}

TEST_F(PrefsTest, WriteListenerSeesEverySetAndEntriesPrintTheSameWay) {
    auto store = PreferenceStore::openInMemory();
    std::vector<std::tuple<std::string, std::string, std::string>> seen;
    // The listener captures seen by reference, which is sound here because nothing is written to
    // the store after the test body ends.
    store->setWriteListener([&](const std::string& k, const std::string& t, const std::string& v) {
        seen.emplace_back(k, t, v);
    });
    store->setInt("Cash", 510);
    store->setInt("Cash", 510); // unchanged value: still a write the timeline shows
    store->setFloat("SfxVol", 0.1f);
    store->setString("Policy", "yes");
    using T = std::tuple<std::string, std::string, std::string>;
    // The float is expected in its short form: 0.1f prints as "0.1", not as the longer 0.100000001
    // that its nearest binary value would give.
    EXPECT_EQ(seen, (std::vector<T>{{"Cash", "int", "510"}, {"Cash", "int", "510"}, {"SfxVol", "float", "0.1"},
                                    {"Policy", "string", "yes"}}));

    auto entries = store->entries();
    // Four writes leave three entries because the second Cash replaces the first. They are ordered
    // by key, so Policy comes before SfxVol although it was set later.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "Cash");
    EXPECT_EQ(entries[1].key, "Policy");
    EXPECT_EQ(entries[2].typeName, "float");
    EXPECT_EQ(entries[2].valueText, "0.1");
}

TEST_F(PrefsTest, CommitFrameWritesToDiskWhileTheStoreIsStillOpen) {
    auto store = PreferenceStore::open(file_);
    ASSERT_TRUE(store->persistent());
    // The explicit length of 5 keeps the NUL in the second byte; without it the string would end
    // after "a". The last two bytes are one UTF-8 character. The string serves as both key and
    // text, so either one being cut at the NUL shows up.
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
    // The first store is still open, so its closing save cannot be what put these values on disk.
    auto other = PreferenceStore::open(file_);
    EXPECT_EQ(other->getInt("Cash"), std::numeric_limits<int>::min());
    EXPECT_EQ(other->getInt("SelectedPlayer"), std::numeric_limits<int>::max());
    EXPECT_EQ(other->getFloat("MusicVol"), 0.75f);
    EXPECT_EQ(other->getString("LastRewardTime"), "2024-05-01T10:00:00.0000000+02:00");
    EXPECT_TRUE(other->hasKey("Empty"));
    // The default "x" tells a stored empty string from a missing one, which a plain getString
    // would also report as "".
    EXPECT_EQ(other->getString("Empty", "x"), "");
    EXPECT_EQ(other->getString(awkward), awkward);

    // A retyped key comes back under its new type only.
    store->setString("Cash", "text");
    store->commitFrame();
    other = PreferenceStore::open(file_);
    EXPECT_EQ(other->getInt("Cash", 3), 3);
    EXPECT_EQ(other->getString("Cash"), "text");
    EXPECT_FALSE(sk::Log::contains("prefs:"));
}

TEST_F(PrefsTest, ClosingTheStoreSavesWhatTheLastFrameLeftDirty) {
    // The store is a temporary destroyed at the end of this statement, with neither commitFrame
    // nor flush called. Only the save on closing can bring the 500 to the next line.
    PreferenceStore::open(file_)->setInt("Currency", 500);
    EXPECT_EQ(PreferenceStore::open(file_)->getInt("Currency"), 500);
}

TEST_F(PrefsTest, FloatsComeBackBitForBit) {
    // These values expose lossy storage. Negative zero compares equal to zero, and NaN bound to
    // SQLite as a double is stored as NULL. The last two are NaNs with particular payload bits;
    // 0xffbfffff is a signalling one, which a conversion to double may turn quiet.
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
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store->getFloat("f" + std::to_string(i), 7.f)),
                  std::bit_cast<std::uint32_t>(values[i]))
            << "value " << i;
}

TEST_F(PrefsTest, UnreadableDatabaseIsMovedAsideAndAFreshOneUsed) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // written as the file, or else `sql` builds it
        const char* sql;
        bool movedAside;
    };
    // These 15 characters and a NUL make up the 16-byte mark at the start of an SQLite file. The
    // NUL is appended separately below because adding a C string stops at its first NUL.
    const std::string header = "SQLite format 3";
    // Cases run from bytes SQLite cannot use, through valid databases with an unsuitable table, to
    // the right table holding a bad row. 'lots' stays text in an INTEGER column because it does
    // not look like a number. 4294967296 is 2^32, which would become 0 if it were simply cut to 32
    // bits.
    const Case cases[] = {
        {"garbage bytes", std::string(4096, '\x5a'), nullptr, true},
        {"truncated database header", header + std::string(1, '\0') + "\x10\x00", nullptr, true},
        // An empty file is an empty database to SQLite: nothing to keep, so it is used as is.
        {"empty file", std::string(), nullptr, false},
        {"other program's database", std::nullopt, "CREATE TABLE scores(name TEXT, points INTEGER);", true},
        {"prefs table of another layout", std::nullopt, "CREATE TABLE prefs(k TEXT, v BLOB);", true},
        {"prefs table without a unique key", std::nullopt,
         "CREATE TABLE prefs(key TEXT, type INTEGER, ivalue INTEGER, fvalue REAL, svalue TEXT);", true},
        {"unknown type code", std::nullopt,
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, ivalue INTEGER, fvalue REAL, svalue TEXT);"
         "INSERT INTO prefs VALUES('Cash', 9, 1, NULL, NULL);",
         true},
        {"integer row holding text", std::nullopt,
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, ivalue INTEGER, fvalue REAL, svalue TEXT);"
         "INSERT INTO prefs VALUES('Cash', 1, 'lots', NULL, NULL);",
         true},
        {"integer row out of 32-bit range", std::nullopt,
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, ivalue INTEGER, fvalue REAL, svalue TEXT);"
         "INSERT INTO prefs VALUES('Cash', 1, 4294967296, NULL, NULL);",
         true},
        {"text row without text", std::nullopt,
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, ivalue INTEGER, fvalue REAL, svalue TEXT);"
         "INSERT INTO prefs VALUES('Mode', 3, NULL, NULL, NULL);",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's database and its aside copy. With a leftover ".corrupt-1"
        // the next copy would get a higher number and the fixed name below would not match.
        fs::remove_all(dir_ / "sub");
        sk::Log::clear();
        if (c.bytes) writeFile(file_, *c.bytes);
        else runSql(file_, c.sql);
        // Taken before the store opens, since opening may move this file and put another in its
        // place.
        const std::string original = readFile(file_);
        const fs::path aside = file_.string() + ".corrupt-1";

        {
            auto store = PreferenceStore::open(file_);
            EXPECT_TRUE(store->persistent());
            // Nothing is salvaged from a rejected file: the bad row cases contain a Cash or Mode
            // key, yet the store starts empty.
            EXPECT_TRUE(store->keys().empty());
            store->setInt("Cash", 10);
            store->commitFrame();
            EXPECT_FALSE(store->hasPendingWrites());
        }
        EXPECT_EQ(PreferenceStore::open(file_)->getInt("Cash"), 10);

        EXPECT_EQ(fs::exists(aside), c.movedAside);
        // Only the cases given as raw bytes are compared with their original; for those built by
        // SQL the aside file just has to exist.
        if (c.movedAside) {
            // Bytes that were never a database must be kept exactly as found.
            if (c.bytes) { EXPECT_TRUE(readFile(aside) == original); }
            EXPECT_TRUE(sk::Log::contains(file_.string()) && sk::Log::contains(aside.string()));
        } else {
            EXPECT_FALSE(sk::Log::contains("prefs:"));
        }
    }
}

TEST_F(PrefsTest, EachCorruptDatabaseGetsItsOwnAsideName) {
    writeFile(file_.string() + ".corrupt-1", "earlier copy");
    writeFile(file_, "not a database, first time");
    // The returned store is dropped at once, so it is closed before the next line overwrites the
    // fresh database it left at this path.
    PreferenceStore::open(file_);
    writeFile(file_, "not a database, second time");
    PreferenceStore::open(file_);
    // Number 1 was taken before the first open, so the two rejected files must get 2 and 3 without
    // replacing an earlier copy.
    EXPECT_EQ(readFile(file_.string() + ".corrupt-1"), "earlier copy");
    EXPECT_EQ(readFile(file_.string() + ".corrupt-2"), "not a database, first time");
    EXPECT_EQ(readFile(file_.string() + ".corrupt-3"), "not a database, second time");
}

TEST_F(PrefsTest, WithNoUsableLocationTheStoreKeepsWorkingFromMemory) {
    // A regular file stands where a parent folder is needed, so creating the path fails whatever
    // permissions the test runs with.
    writeFile(dir_ / "blocker", "a file where the folder should be");
    const fs::path file = dir_ / "blocker" / "skidline" / "prefs.sqlite";
    auto store = PreferenceStore::open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(sk::Log::contains(file.string()));
    EXPECT_TRUE(sk::Log::contains("memory only"));
    store->setInt("Cash", 20);
    // Without a file behind the store, neither saving call may crash or drop the value read below.
    store->commitFrame();
    store->flush();
    EXPECT_EQ(store->getInt("Cash"), 20);
}

TEST_F(PrefsTest, AFailedCommitLogsOnceAndIsRetriedNextFrame) {
    auto store = PreferenceStore::open(file_);
    ASSERT_TRUE(store->persistent());

    // Another connection holds the write lock.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &blocker), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write and leave the store free to commit.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->setInt("Cash", 30);
    store->commitFrame();
    EXPECT_TRUE(store->hasPendingWrites());
    // A second key joins the unsaved one, so the next commit fails with both pending. The two
    // failures together may log only one line.
    store->setInt("ClipID", 2);
    store->commitFrame();
    EXPECT_TRUE(store->hasPendingWrites());
    EXPECT_EQ(store->getInt("Cash"), 30);
    size_t failures = 0;
    // Each comparison adds 0 or 1, so failures counts the matching lines.
    for (const auto& line : sk::Log::lines()) failures += line.find("cannot save") != std::string::npos;
    EXPECT_EQ(failures, 1u);

    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    // Nothing is set again before this commit, so the values must come from the writes kept
    // through both failures.
    store->commitFrame();
    EXPECT_FALSE(store->hasPendingWrites());
    auto other = PreferenceStore::open(file_);
    EXPECT_EQ(other->getInt("Cash"), 30);
    EXPECT_EQ(other->getInt("ClipID"), 2);
}

TEST_F(PrefsTest, AKilledGameKeepsEverythingCommittedAtAFrameEndOrFlushed) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened in the child, after the fork, because an SQLite connection must not be carried
        // across one.
        auto store = PreferenceStore::open(file_);
        // _exit ends the child without returning into the test framework, where TearDown would
        // delete the folder the parent still has to read.
        if (!store->persistent()) _exit(3);
        store->setInt("Cash", 100);
        store->setString("Mode", "drift");
        store->commitFrame();
        store->setInt("MY_REWARD_KEY", 250);
        // flush has to save in the middle of a frame, with no commitFrame after it.
        store->flush();
        store->setInt("Cash", 999); // this frame never ends
        store->setInt("LastReward", 4);
        // SIGKILL cannot be caught, so no destructor runs and the save on closing cannot rescue
        // the last two writes.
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
    // The value is 100 from the committed frame, not the 999 set after the flush.
    EXPECT_EQ(store->getInt("Cash"), 100);
    EXPECT_FALSE(store->hasKey("LastReward"));
    EXPECT_FALSE(sk::Log::contains("prefs:"));
}

TEST_F(PrefsTest, DefaultPathFollowsTheDataHome) {
    // Copies the value, since a later setenv may invalidate the pointer from getenv. The optional
    // keeps an unset variable apart from an empty one, so each can be restored as it was.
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
    // An empty variable must count as unset; used literally, it would give a path starting at the
    // root folder.
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(PreferenceStore::defaultPath(), fs::path("/home/player/.local/share/skidline/prefs.sqlite"));

    // The environment belongs to the whole process, so later tests would see the changes. The
    // checks above are EXPECTs, which do not return early, so a failed one still reaches this
    // restore.
    if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (home) setenv("HOME", home->c_str(), 1); else unsetenv("HOME");
}

} // namespace
