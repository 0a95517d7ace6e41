#pragma once
// The persistent preference store: a flat map from key to one typed value (32-bit int, float or
// text). Reads come from memory; writes update memory and are committed to SQLite (WAL) in one
// transaction by commitFrame() at the end of each frame, so a crash loses at most one frame.
//
// A file whose only damage is in its key index has the index rebuilt in place. Only a regular
// file that SQLite itself calls corrupt or not a database beyond that is moved aside (to
// FILE.corrupt-N, told through movedAsideListener) and replaced by a fresh one. Any other failure (no permission, a full disk, a
// read-only file, a side file it cannot read, a folder or a pipe under that name, a schema that
// refuses writes) leaves the file untouched: the store works on from memory, keeps every write
// pending, retries at later commits and reports the problem once (problemListener). Rows that
// cannot be read are skipped with a log line; the rest of the store is kept. Main thread only.
//
// A commit never waits inside the frame: a file another program holds locked makes the commit
// give up at once, the writes stay pending and later commits retry with a back-off (a few
// frames at first, then about every eighth frame), so they land soon after the lock frees. A
// lock is only reported once saving has failed for kTellAfterSeconds. The log is kept small (a
// checkpoint about every 400 KB, the file cut back after one) and a commit that finds the disk
// full moves the log into the file and tries once more, so a nearly full disk that holds the
// data takes every write.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sk {

class PreferenceStore {
public:
    // (key, type name "int" / "float" / "string", value as text)
    using WriteListener =
        std::function<void(const std::string& key, const std::string& typeName, const std::string& valueText)>;

    struct Entry {
        std::string key;
        std::string typeName;
        std::string valueText;
    };

    // Never throws and never returns null: falls back to a fresh file, then to memory only.
    // `vfs` names the SQLite file layer to use (the default one when empty).
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file, const std::string& vfs = {});
    static std::unique_ptr<PreferenceStore> openInMemory();
    // $XDG_DATA_HOME/skidline/prefs.sqlite, else $HOME/.local/share/skidline/prefs.sqlite.
    static std::filesystem::path defaultPath();

    ~PreferenceStore(); // commits what is still dirty
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A missing key, or one last written under another type, gives the default.
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    std::string getString(const std::string& key, std::string def = "") const;
    bool hasKey(const std::string& key) const;

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    // Commits the dirty writes in one transaction (synchronous=NORMAL). On failure the writes
    // stay dirty for the next frame.
    void commitFrame();
    // Commits at once with a full sync.
    void flush();

    void setWriteListener(WriteListener listener) { listener_ = std::move(listener); }

    // Why the player's progress cannot be saved right now ("" while saving works).
    const std::string& problem() const { return problem_; }
    // Called once per run of failures, the first time saving fails (at open or at a commit;
    // for a locked file once it has stayed locked for kTellAfterSeconds), with the reason; set
    // after that moment it is called at once.
    void setProblemListener(std::function<void(const std::string& reason)> listener);
    // Called when a commit succeeds after a reported problem: the player's progress is being
    // saved again.
    void setRecoveryListener(std::function<void()> listener) { recoveryListener_ = std::move(listener); }
    // Called when the file was unreadable and has been moved aside, with the copy's path; set
    // after that moment it is called at once.
    void setMovedAsideListener(std::function<void(const std::filesystem::path& copy)> listener) {
        movedAsideListener_ = std::move(listener);
        if (movedAsideListener_ && !movedAsideTo_.empty()) movedAsideListener_(movedAsideTo_);
    }
    // The clock (in seconds) that times a run of failures; a steady clock unless set.
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    static constexpr double kTellAfterSeconds = 3.0;

    std::vector<std::string> keys() const; // sorted
    std::vector<Entry> entries() const;    // sorted by key

    // False when the store is working from memory only (openInMemory, or no usable file yet).
    bool persistent() const { return db_ != nullptr; }
    bool hasPendingWrites() const { return !dirty_.empty(); }

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    PreferenceStore() = default;
    void set(const std::string& key, Value value);
    bool commitDirty();
    void closeDb();
    // Opens file_, moving a corrupt one aside; false (with problem_ set) when it cannot.
    bool openFile();
    bool reopenDue();
    void reportProblem(const std::string& reason);
    // A lock held by another program: reported once it has lasted kTellAfterSeconds.
    void noteBusy(const std::string& reason);
    void noteWorking();
    double clockNow() const;
    void backOff();
    bool retryDue();

    enum class OpenResult { Ok, Corrupt, Unavailable, Busy };
    OpenResult tryOpen(const std::filesystem::path& file, std::string& error, std::map<std::string, Value>& loaded,
                       bool& rowsRead);
    OpenResult failOpen(int rc, bool existed, std::string& error);
    OpenResult failLayout(std::string why, std::string& error);
    std::string integrityVerdict(const char* pragma, int& rc);
    OpenResult checkIntegrity(bool existed, std::string& error);
    OpenResult findTable(bool existed, bool& hasPrefs, std::string& error);
    OpenResult readRows(const std::filesystem::path& file, bool existed, std::map<std::string, Value>& loaded,
                        std::string& error);
    OpenResult prepareWriting(bool existed, bool hasPrefs, bool& rowsRead, std::string& error);
    int writeDirty(const char*& step);
    bool isFull(int rc) const;
    void merge(std::map<std::string, Value> loaded);

    std::map<std::string, Value> values_;
    std::set<std::string> dirty_;
    WriteListener listener_;
    std::filesystem::path file_;
    std::string vfs_;
    bool commitFailing_ = false;
    bool everLoaded_ = false;  // the file's rows have been read once
    int retryWait_ = 0;        // commits to skip before the next attempt to open the file
    int retryBackoff_ = 0;
    std::string problem_;
    bool problemReported_ = false;
    std::function<void(const std::string&)> problemListener_;
    std::function<void()> recoveryListener_;
    std::function<void(const std::filesystem::path&)> movedAsideListener_;
    std::filesystem::path movedAsideTo_;
    std::function<double()> clock_;
    double busySince_ = -1.0; // when the current run of lock failures began, -1 for none
    int busyWait_ = 0;        // commits to skip before the next attempt on a locked or full file
    int busyBackoff_ = 0;
    bool opened_ = false;          // the first open is over
    std::string loggedOpenError_;  // the reason last logged for a failed open
    std::string writeError_;       // SQLite's message and the system's errno of the last failed write
    int writeErrno_ = 0;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

} // namespace sk
