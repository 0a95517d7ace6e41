#pragma once
// The persistent preference store: a flat map from key to one typed value (32-bit int, float or
// text). Reads come from memory; writes update memory and are committed to SQLite (WAL) in one
// transaction by commitFrame() at the end of each frame, so a crash loses at most one frame.
// A corrupt or unreadable database is moved aside and a fresh one is started; if no database
// can be opened at all the store keeps working from memory only. Main thread only.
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
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file);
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

    std::vector<std::string> keys() const; // sorted
    std::vector<Entry> entries() const;    // sorted by key

    // False when the store is working from memory only (openInMemory, or no usable file).
    bool persistent() const { return db_ != nullptr; }
    bool hasPendingWrites() const { return !dirty_.empty(); }

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    PreferenceStore() = default;
    void set(const std::string& key, Value value);
    bool commitDirty();
    void closeDb();

    enum class OpenResult { Ok, Corrupt, Unavailable };
    OpenResult tryOpen(const std::filesystem::path& file, std::string& error);

    std::map<std::string, Value> values_;
    std::set<std::string> dirty_;
    WriteListener listener_;
    std::filesystem::path file_;
    bool commitFailing_ = false;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

} // namespace sk
