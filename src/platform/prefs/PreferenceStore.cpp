#include "platform/prefs/PreferenceStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <sys/resource.h>

namespace sk {
namespace {

namespace fs = std::filesystem;

// Type codes in the `type` column. Floats keep their bit pattern in `ivalue` so that every value,
// NaN payloads and -0 included, comes back bit for bit; `fvalue` is only there for people reading
// the file with other tools.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeText = 3;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "ivalue INTEGER, fvalue REAL, svalue TEXT)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ivalue = excluded.ivalue, "
    "fvalue = excluded.fvalue, svalue = excluded.svalue";

// A frame's commit never waits for a lock: it is retried a few frames later anyway. Opening at
// start-up and the last save at exit may wait a moment.
constexpr int kFrameBusyTimeoutMs = 0;
constexpr int kOpenBusyTimeoutMs = 1000;
constexpr int kMaxBusyBackoffCommits = 8;
// A checkpoint once the log holds about 400 KB, and a log file cut back to 512 KB after one.
constexpr const char* kLogLimits = "PRAGMA wal_autocheckpoint=100; PRAGMA journal_size_limit=524288";

bool isBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string floatText(float f) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
}

std::string pathText(const fs::path& p) { return p.string(); }

fs::path withSuffix(const fs::path& p, const std::string& suffix) {
    return fs::path(p.string() + suffix);
}

// Moves the database and its side files out of the way; true when the main file is gone.
bool moveAside(const fs::path& file, const fs::path& aside, std::string& error) {
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // A leftover log must never be replayed into the fresh database.
    for (const char* side : {"-wal", "-journal"}) {
        fs::path from = withSuffix(file, side);
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, withSuffix(aside, side), ec);
        if (ec) fs::remove(from, ec);
    }
    fs::remove(withSuffix(file, "-shm"), ec);
    return true;
}

fs::path freeAsidePath(const fs::path& file) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        fs::path aside = withSuffix(file, ".corrupt-" + std::to_string(n));
        if (!fs::exists(aside, ec) && !fs::exists(withSuffix(aside, "-wal"), ec)) return aside;
    }
}

} // namespace

fs::path PreferenceStore::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "skidline" / "prefs.sqlite";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "skidline" / "prefs.sqlite";
    return fs::path("skidline") / "prefs.sqlite";
}

std::unique_ptr<PreferenceStore> PreferenceStore::openInMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

std::unique_ptr<PreferenceStore> PreferenceStore::open(const fs::path& file, const std::string& vfs) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->file_ = file;
    store->vfs_ = vfs;
    store->openFile();
    store->opened_ = true; // later attempts run inside frames: they never wait for a lock
    return store;
}

void PreferenceStore::setProblemListener(std::function<void(const std::string&)> listener) {
    problemListener_ = std::move(listener);
    if (!problem_.empty()) reportProblem(problem_);
}

void PreferenceStore::reportProblem(const std::string& reason) {
    problem_ = reason;
    if (problemReported_ || !problemListener_) return;
    problemReported_ = true;
    problemListener_(reason);
}

double PreferenceStore::clockNow() const {
    if (clock_) return clock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PreferenceStore::noteBusy(const std::string& reason) {
    const double now = clockNow();
    if (busySince_ < 0.0) busySince_ = now;
    backOff();
    if (now - busySince_ >= kTellAfterSeconds) reportProblem(reason);
}

void PreferenceStore::backOff() {
    busyBackoff_ = std::clamp(busyBackoff_ * 2, 1, kMaxBusyBackoffCommits);
    busyWait_ = busyBackoff_;
}

bool PreferenceStore::retryDue() {
    if (busyWait_ <= 0) return true;
    --busyWait_;
    return false;
}

void PreferenceStore::noteWorking() {
    busySince_ = -1.0;
    busyBackoff_ = 0;
    busyWait_ = 0;
    problem_.clear();
    if (!problemReported_) return;
    problemReported_ = false;
    if (recoveryListener_) recoveryListener_();
}

bool PreferenceStore::openFile() {
    auto unavailable = [&](const std::string& why, bool busy = false) {
        // One line for each new reason, not one per retry.
        if (why != loggedOpenError_)
            Log::write("prefs: cannot open " + pathText(file_) + " (" + why +
                       "); left it as it is, keeping preferences in memory only until it can be written");
        loggedOpenError_ = why;
        if (busy) noteBusy(pathText(file_) + ": it is locked by another program (" + why + ")");
        else reportProblem(pathText(file_) + ": " + why);
        return false;
    };

    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec) return unavailable("cannot create its folder: " + ec.message());
    // Only a regular file (or nothing yet) is handed to SQLite: a folder, a pipe or a device
    // under that name is none of the store's business.
    const fs::file_status target = fs::status(file_, ec);
    if (!ec && fs::exists(target) && !fs::is_regular_file(target))
        return unavailable(fs::is_directory(target) ? "it is a folder, not a file" : "it is not a regular file");
    // An empty file is a new store only under its own name: one reached through a link is some
    // other file the link was meant for, never to be written over.
    if (!ec && fs::is_regular_file(target) && fs::is_symlink(fs::symlink_status(file_, ec)) &&
        fs::file_size(file_, ec) == 0 && !ec)
        return unavailable("it is a link to an empty file, not to a store");

    std::string error;
    std::map<std::string, Value> loaded;
    bool rowsRead = false;
    OpenResult result = tryOpen(file_, error, loaded, rowsRead);
    if (result == OpenResult::Corrupt) {
        // Moved aside only when the name is the file itself, never a link to one elsewhere.
        if (!fs::is_regular_file(fs::symlink_status(file_, ec))) {
            error += "; it is reached through a link, so it is left as it is";
            result = OpenResult::Unavailable;
        } else {
            fs::path aside = freeAsidePath(file_);
            std::string moveError;
            if (moveAside(file_, aside, moveError)) {
                Log::write("prefs: database " + pathText(file_) + " is unreadable (" + error + "); moved it to " +
                           pathText(aside) + " and started a fresh one");
                movedAsideTo_ = aside;
                if (movedAsideListener_) movedAsideListener_(aside);
                loaded.clear();
                rowsRead = false;
                result = tryOpen(file_, error, loaded, rowsRead);
                if (result == OpenResult::Corrupt) result = OpenResult::Unavailable;
            } else {
                error = "cannot move it to " + pathText(aside) + ": " + moveError;
                result = OpenResult::Unavailable;
            }
        }
    }
    // Rows read before a later step failed still give this session the player's real values.
    if (rowsRead) merge(std::move(loaded));
    if (result != OpenResult::Ok) return unavailable(error, result == OpenResult::Busy);
    retryBackoff_ = 0;
    retryWait_ = 0;
    if (!loggedOpenError_.empty() && !commitFailing_) Log::write("prefs: " + pathText(file_) + " can be written again");
    loggedOpenError_.clear();
    noteWorking();
    return true;
}

void PreferenceStore::merge(std::map<std::string, Value> loaded) {
    for (auto& [key, value] : loaded) {
        auto it = values_.find(key);
        if (it == values_.end()) {
            values_.emplace(key, std::move(value));
        } else if (!everLoaded_) {
            // This session started from defaults while the file could not be read: the progress
            // saved there outranks what was built on those defaults.
            it->second = std::move(value);
            dirty_.erase(key);
        }
    }
    everLoaded_ = true;
}

bool PreferenceStore::reopenDue() {
    if (retryWait_ > 0) {
        --retryWait_;
        return false;
    }
    // Attempts thin out to one in 64 commits (about a second) while the file stays unusable.
    retryBackoff_ = std::clamp(retryBackoff_ * 2, 1, 64);
    retryWait_ = retryBackoff_;
    return true;
}

PreferenceStore::OpenResult PreferenceStore::failOpen(int rc, bool existed, std::string& error) {
    // Only SQLite's own verdict that the file is damaged or no database counts as corrupt; a
    // lock, a permission, a full disk or an unreadable side file never throws data away.
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    closeDb();
    const int primary = rc & 0xff;
    if (existed && (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)) return OpenResult::Corrupt;
    return isBusy(rc) ? OpenResult::Busy : OpenResult::Unavailable;
}

PreferenceStore::OpenResult PreferenceStore::failLayout(std::string why, std::string& error) {
    error = std::move(why);
    closeDb();
    return OpenResult::Unavailable;
}

// The verdict of an integrity check: "ok", or the first problem it names. Empty when the check
// itself could not run (rc says why).
std::string PreferenceStore::integrityVerdict(const char* pragma, int& rc) {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, pragma, -1, &check, nullptr);
    if (rc != SQLITE_OK) return {};
    rc = sqlite3_step(check);
    const auto* text = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
    sqlite3_finalize(check);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    return verdict;
}

PreferenceStore::OpenResult PreferenceStore::checkIntegrity(bool existed, std::string& error) {
    // The first statement reads the header: a file that is not a database fails here.
    int rc = SQLITE_OK;
    // The full check, so that an index that no longer matches its rows is found as well.
    const std::string verdict = integrityVerdict("PRAGMA integrity_check", rc);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_CORRUPT) return failOpen(rc, existed, error);
    if (rc == SQLITE_OK && verdict == "ok") return OpenResult::Ok;
    // Damage in the key index alone is mended in place: the index is rebuilt from the table's
    // rows and the whole file checked once more.
    const std::string damage = rc == SQLITE_OK ? verdict : sqlite3_errmsg(db_);
    rc = sqlite3_exec(db_, "REINDEX", nullptr, nullptr, nullptr);
    // A file that may not be written now (read-only, locked, a full disk) is mended at a later
    // open; its rows are read as they are meanwhile.
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_CORRUPT) {
        Log::write("prefs: the key index of " + pathText(file_) + " is damaged (" + damage +
                   ") and cannot be rebuilt now: " + sqlite3_errmsg(db_));
        return OpenResult::Ok;
    }
    if (rc == SQLITE_OK && integrityVerdict("PRAGMA integrity_check", rc) == "ok" && rc == SQLITE_OK) {
        Log::write("prefs: rebuilt the damaged key index of " + pathText(file_) + " (" + damage + "); every row kept");
        return OpenResult::Ok;
    }
    error = "integrity check failed: " + damage;
    closeDb();
    return OpenResult::Corrupt;
}

// Whether the prefs table is there; another program's database is not ours to replace.
PreferenceStore::OpenResult PreferenceStore::findTable(bool existed, bool& hasPrefs, std::string& error) {
    sqlite3_stmt* tables = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                "SELECT sum(name = 'prefs'), count(*) FROM sqlite_master "
                                "WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                                -1, &tables, nullptr);
    if (rc != SQLITE_OK) return failOpen(rc, existed, error);
    rc = sqlite3_step(tables);
    hasPrefs = rc == SQLITE_ROW && sqlite3_column_int64(tables, 0) > 0;
    const sqlite3_int64 tableCount = rc == SQLITE_ROW ? sqlite3_column_int64(tables, 1) : 0;
    sqlite3_finalize(tables);
    if (rc != SQLITE_ROW) return failOpen(rc, existed, error);
    if (!hasPrefs && tableCount > 0) return failLayout("it is a database without a prefs table", error);
    return OpenResult::Ok;
}

PreferenceStore::OpenResult PreferenceStore::readRows(const fs::path& file, bool existed,
                                                      std::map<std::string, Value>& loaded, std::string& error) {
    sqlite3_stmt* rows = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, ivalue, svalue FROM prefs", -1, &rows, nullptr);
    if (rc != SQLITE_OK)
        return failLayout(std::string("its prefs table has another layout: ") + sqlite3_errmsg(db_), error);
    int skipped = 0;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        const bool textKey = sqlite3_column_type(rows, 0) == SQLITE_TEXT;
        std::string key = textKey ? std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                                                static_cast<size_t>(sqlite3_column_bytes(rows, 0)))
                                  : std::string();
        const sqlite3_int64 type = sqlite3_column_type(rows, 1) == SQLITE_INTEGER ? sqlite3_column_int64(rows, 1) : 0;
        const bool intColumn = sqlite3_column_type(rows, 2) == SQLITE_INTEGER;
        const sqlite3_int64 i = sqlite3_column_int64(rows, 2);
        if (textKey && type == kTypeInt && intColumn && i >= std::numeric_limits<std::int32_t>::min() &&
            i <= std::numeric_limits<std::int32_t>::max()) {
            loaded[key] = static_cast<std::int32_t>(i);
        } else if (textKey && type == kTypeFloat && intColumn && i >= 0 &&
                   i <= std::numeric_limits<std::uint32_t>::max()) {
            loaded[key] = std::bit_cast<float>(static_cast<std::uint32_t>(i));
        } else if (textKey && type == kTypeText && sqlite3_column_type(rows, 3) == SQLITE_TEXT) {
            loaded[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 3)),
                                      static_cast<size_t>(sqlite3_column_bytes(rows, 3)));
        } else if (++skipped <= 20) {
            // The row stays in the file as it is; a later write of that key replaces it.
            Log::write("prefs: skipped a row of " + pathText(file) + " that cannot be read (" +
                       (textKey ? "key '" + key + "'" : std::string("a key that is not text")) + ")");
        }
    }
    sqlite3_finalize(rows);
    if (skipped > 20) Log::write("prefs: skipped " + std::to_string(skipped) + " unreadable rows in all");
    if (rc != SQLITE_DONE) {
        loaded.clear();
        return failOpen(rc, existed, error);
    }
    return OpenResult::Ok;
}

// The log mode and the statements of a frame's commit, the table made first in a new store.
PreferenceStore::OpenResult PreferenceStore::prepareWriting(bool existed, bool hasPrefs, bool& rowsRead,
                                                            std::string& error) {
    // The upsert only prepares against a table whose key is unique, which checks the rest of the
    // layout; before anything is written, so a table of another layout stays as it is.
    auto prepareUpsert = [&] {
        return sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) == SQLITE_OK;
    };
    if (hasPrefs && !prepareUpsert())
        return failLayout(std::string("its prefs table has another layout: ") + sqlite3_errmsg(db_), error);
    int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failOpen(rc, existed, error);
    // The log stays small, so that a nearly full disk that holds the data holds the log too.
    if ((rc = sqlite3_exec(db_, kLogLimits, nullptr, nullptr, nullptr)) != SQLITE_OK) return failOpen(rc, existed, error);
    if (!hasPrefs) {
        if ((rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK)
            return failOpen(rc, existed, error);
        rowsRead = true;
        if (!prepareUpsert()) return failOpen(sqlite3_errcode(db_), existed, error);
    }
    if ((rc = sqlite3_prepare_v3(db_, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin_, nullptr)) ||
        (rc = sqlite3_prepare_v3(db_, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit_, nullptr)) ||
        (rc = sqlite3_prepare_v3(db_, "ROLLBACK", -1, SQLITE_PREPARE_PERSISTENT, &rollback_, nullptr)))
        return failOpen(rc, existed, error);
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failOpen(rc, existed, error);
    return OpenResult::Ok;
}

PreferenceStore::OpenResult PreferenceStore::tryOpen(const fs::path& file, std::string& error,
                                                     std::map<std::string, Value>& loaded, bool& rowsRead) {
    std::error_code ec;
    const bool existed = fs::exists(file, ec);
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             vfs_.empty() ? nullptr : vfs_.c_str());
    if (rc != SQLITE_OK) return failOpen(rc, existed, error);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, opened_ ? kFrameBusyTimeoutMs : kOpenBusyTimeoutMs);

    OpenResult result = checkIntegrity(existed, error);
    bool hasPrefs = false;
    if (result == OpenResult::Ok) result = findTable(existed, hasPrefs, error);
    if (result == OpenResult::Ok && hasPrefs) {
        result = readRows(file, existed, loaded, error);
        rowsRead = result == OpenResult::Ok;
    }
    if (result == OpenResult::Ok) result = prepareWriting(existed, hasPrefs, rowsRead, error);
    if (result != OpenResult::Ok) return result;
    sqlite3_busy_timeout(db_, kFrameBusyTimeoutMs);
    return OpenResult::Ok;
}

PreferenceStore::~PreferenceStore() {
    // The last save may wait a moment for a lock: the game is closing, no frame is drawn.
    if (db_) sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);
    busySince_ = -1.0;
    if (!dirty_.empty()) flush();
    closeDb();
}

void PreferenceStore::closeDb() {
    for (sqlite3_stmt** stmt : {&begin_, &upsert_, &commit_, &rollback_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int PreferenceStore::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : def;
}

float PreferenceStore::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PreferenceStore::getString(const std::string& key, std::string def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

bool PreferenceStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void PreferenceStore::setInt(const std::string& key, int value) { set(key, static_cast<std::int32_t>(value)); }
void PreferenceStore::setFloat(const std::string& key, float value) { set(key, value); }
void PreferenceStore::setString(const std::string& key, const std::string& value) { set(key, value); }

namespace {
const char* typeNameOf(const std::variant<std::int32_t, float, std::string>& v) {
    switch (v.index()) {
    case 0: return "int";
    case 1: return "float";
    default: return "string";
    }
}
std::string textOf(const std::variant<std::int32_t, float, std::string>& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&v)) return floatText(*f);
    return std::get<std::string>(v);
}
bool sameValue(const std::variant<std::int32_t, float, std::string>& a,
               const std::variant<std::int32_t, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}
} // namespace

void PreferenceStore::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(key, std::move(value)).first;
        dirty_.insert(key);
    } else if (!sameValue(it->second, value)) {
        it->second = std::move(value);
        dirty_.insert(key);
    }
    if (listener_) listener_(key, typeNameOf(it->second), textOf(it->second));
}

// Writes every dirty key in one transaction; SQLITE_DONE, or the failing code with `step`
// naming the step (the transaction rolled back).
int PreferenceStore::writeDirty(const char*& step) {
    auto failed = [&](const char* what, int rc) {
        step = what;
        writeError_ = sqlite3_errmsg(db_);
        writeErrno_ = sqlite3_system_errno(db_);
        if (!sqlite3_get_autocommit(db_)) {
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
        }
        return rc;
    };
    const int beginRc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    if (beginRc != SQLITE_DONE) return failed("begin", beginRc);

    for (const std::string& key : dirty_) {
        const Value& value = values_.at(key);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_null(upsert_, 3);
        sqlite3_bind_null(upsert_, 4);
        sqlite3_bind_null(upsert_, 5);
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_int(upsert_, 2, kTypeInt);
            sqlite3_bind_int64(upsert_, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(upsert_, 2, kTypeFloat);
            sqlite3_bind_int64(upsert_, 3, std::bit_cast<std::uint32_t>(*f));
            sqlite3_bind_double(upsert_, 4, static_cast<double>(*f));
        } else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_int(upsert_, 2, kTypeText);
            sqlite3_bind_text(upsert_, 5, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        const int rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc != SQLITE_DONE) return failed("write", rc);
    }

    const int commitRc = sqlite3_step(commit_);
    sqlite3_reset(commit_);
    if (commitRc != SQLITE_DONE) return failed("commit", commitRc);
    return SQLITE_DONE;
}

bool PreferenceStore::isFull(int rc) const {
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL) return true;
    // A file-size limit, or a write that ran out of room part-way, reports an I/O error.
    if (primary != SQLITE_IOERR) return false;
    if (writeErrno_ == EFBIG || writeErrno_ == ENOSPC) return true;
    // A write refused by a file-size limit does not always keep its errno this far.
    rlimit limit{};
    return rc == SQLITE_IOERR_WRITE && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

bool PreferenceStore::commitDirty() {
    if (dirty_.empty()) return true;
    if (!db_) {
        if (file_.empty()) {
            dirty_.clear(); // memory only by choice: nothing to write to
            return true;
        }
        // The file could not be opened: everything stays pending until it can.
        if (!reopenDue() || !openFile()) return false;
        if (dirty_.empty()) return true;
    }
    // After a lock or a full disk the file is tried again only every few commits.
    if (!retryDue()) return false;

    const char* step = "";
    int rc = writeDirty(step);
    if (isFull(rc)) {
        // Most of a full disk's missing room may be the log: moved into the file and cut to
        // nothing, it makes room for this commit.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        rc = writeDirty(step);
    }
    if (rc != SQLITE_DONE) {
        const std::string message = writeError_;
        // One line per run of failures, not one per frame.
        if (!commitFailing_)
            Log::write("prefs: cannot save to " + pathText(file_) + " (" + step + ": " + message +
                       "); will retry in a few frames");
        commitFailing_ = true;
        // Another copy of the game holding the lock for a moment is no news for the player; a
        // lock that lasts is.
        if (isBusy(rc)) {
            noteBusy(pathText(file_) + ": it is locked by another program (" + message + ")");
        } else {
            backOff();
            reportProblem(pathText(file_) + (isFull(rc) ? ": the disk is full (" + message + ")" : ": " + message));
        }
        return false;
    }

    dirty_.clear();
    if (commitFailing_) Log::write("prefs: saving to " + pathText(file_) + " works again");
    commitFailing_ = false;
    noteWorking();
    return true;
}

void PreferenceStore::commitFrame() { commitDirty(); }

void PreferenceStore::flush() {
    if (!db_) {
        if (file_.empty()) {
            dirty_.clear();
            return;
        }
        retryWait_ = 0; // an explicit flush tries the file at once
        if (!openFile()) return;
    }
    busyWait_ = 0;
    // With a full sync the commit syncs the whole log, earlier frame commits included; the
    // checkpoint covers the case where nothing was dirty.
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (commitDirty()) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

std::vector<std::string> PreferenceStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back(key);
    return out;
}

std::vector<PreferenceStore::Entry> PreferenceStore::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back({key, typeNameOf(value), textOf(value)});
    return out;
}

} // namespace sk
