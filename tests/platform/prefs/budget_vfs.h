/*
 * Wraps SQLite's default VFS: each opened file is a small header with the default layer's own file
 * object right behind it, and calls are passed on to that object. Opening, writing, truncating and
 * deleting also keep a table of sizes by file name, and a write is judged against the sum of that
 * table. The state is static because SQLite calls plain function pointers, so a new instance
 * clears the table and sets the budget, and setBudget moves the limit under files that are already
 * open.
 */
#pragma once
// A SQLite file layer over the default one that behaves like a disk with little room left: the
// files it opens may together grow to `budget` bytes, and a write that would take them past it
// fails as a full disk does, with nothing written. Truncating or deleting a file frees its room.
// Tests only; one instance at a time, registered under the name "budget".
#include <sqlite3.h>

#include <cstring>
#include <map>
#include <string>

namespace testvfs {

class BudgetVfs {
public:
    static constexpr const char* kName = "budget";

    // Starts from a copy of the default VFS, so whatever is not replaced here behaves as usual.
    // The original is kept in pAppData because open and remove must hand it its own pointer, not
    // this copy's.
    explicit BudgetVfs(sqlite3_int64 budget) {
        budget_ = budget;
        sizes().clear();
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = kName;
        // SQLite allocates szOsFile bytes for each file it opens, so the sum leaves room for the
        // header and for the default layer's object after it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = real_;
        vfs_.pNext = nullptr;
        vfs_.xOpen = &BudgetVfs::open;
        vfs_.xDelete = &BudgetVfs::remove;
        // Zero registers it without making it the default: only connections that ask for it by
        // name are limited.
        sqlite3_vfs_register(&vfs_, 0);
    }
    ~BudgetVfs() { sqlite3_vfs_unregister(&vfs_); }
    BudgetVfs(const BudgetVfs&) = delete;
    BudgetVfs& operator=(const BudgetVfs&) = delete;

    static void setBudget(sqlite3_int64 budget) { budget_ = budget; }
    static sqlite3_int64 used() {
        sqlite3_int64 total = 0;
        for (const auto& [name, size] : sizes()) total += size;
        return total;
    }
    static int refused() { return refused_; }

private:
    struct File {
        sqlite3_file base;
        std::string* name; // the key in sizes(), owned there
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static std::map<std::string, sqlite3_int64>& sizes() {
        static std::map<std::string, sqlite3_int64> m;
        return m;
    }
    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
        File* f = of(file);
        // A null pMethods tells SQLite that there is nothing to close, which must hold if the real
        // open fails below.
        std::memset(f, 0, sizeof(File));
        const int rc = real->xOpen(real, name, f->real(), flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        static std::map<std::string, std::string> names;
        const std::string key = name ? name : "(temp)";
        // The map is static and its nodes never move, so this pointer outlives the file's entry in
        // sizes(), which remove may erase.
        f->name = &names.emplace(key, key).first->second;
        // A file that already has content counts with its present size from the start.
        sqlite3_int64 size = 0;
        f->real()->pMethods->xFileSize(f->real(), &size);
        sizes()[key] = size;
        methods_ = *f->real()->pMethods;
        methods_.xClose = &BudgetVfs::close;
        methods_.xWrite = &BudgetVfs::write;
        methods_.xTruncate = &BudgetVfs::truncate;
        // The wrappers capture nothing, so they convert to the function pointers SQLite expects;
        // each steps from the header to the real file object.
        methods_.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) {
            return of(x)->real()->pMethods->xRead(of(x)->real(), b, n, o);
        };
        methods_.xSync = [](sqlite3_file* x, int fl) { return of(x)->real()->pMethods->xSync(of(x)->real(), fl); };
        methods_.xFileSize = [](sqlite3_file* x, sqlite3_int64* s) {
            return of(x)->real()->pMethods->xFileSize(of(x)->real(), s);
        };
        methods_.xLock = [](sqlite3_file* x, int l) { return of(x)->real()->pMethods->xLock(of(x)->real(), l); };
        methods_.xUnlock = [](sqlite3_file* x, int l) { return of(x)->real()->pMethods->xUnlock(of(x)->real(), l); };
        methods_.xCheckReservedLock = [](sqlite3_file* x, int* r) {
            return of(x)->real()->pMethods->xCheckReservedLock(of(x)->real(), r);
        };
        methods_.xFileControl = [](sqlite3_file* x, int op, void* a) {
            return of(x)->real()->pMethods->xFileControl(of(x)->real(), op, a);
        };
        methods_.xSectorSize = [](sqlite3_file* x) { return of(x)->real()->pMethods->xSectorSize(of(x)->real()); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* x) {
            return of(x)->real()->pMethods->xDeviceCharacteristics(of(x)->real());
        };
        methods_.xShmMap = [](sqlite3_file* x, int pg, int sz, int ext, void volatile** p) {
            return of(x)->real()->pMethods->xShmMap(of(x)->real(), pg, sz, ext, p);
        };
        methods_.xShmLock = [](sqlite3_file* x, int off, int n, int fl) {
            return of(x)->real()->pMethods->xShmLock(of(x)->real(), off, n, fl);
        };
        methods_.xShmBarrier = [](sqlite3_file* x) { of(x)->real()->pMethods->xShmBarrier(of(x)->real()); };
        methods_.xShmUnmap = [](sqlite3_file* x, int del) {
            return of(x)->real()->pMethods->xShmUnmap(of(x)->real(), del);
        };
        // No memory mapping: every write goes through xWrite, where the room is counted.
        methods_.iVersion = 2;
        methods_.xFetch = nullptr;
        methods_.xUnfetch = nullptr;
        f->base.pMethods = &methods_;
        return SQLITE_OK;
    }

    static int close(sqlite3_file* file) {
        File* f = of(file);
        const int rc = f->real()->pMethods->xClose(f->real());
        f->base.pMethods = nullptr;
        return rc;
    }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        File* f = of(file);
        sqlite3_int64& size = sizes()[*f->name];
        const sqlite3_int64 end = offset + amount;
        // Only growth needs room. With 8192 bytes used and a budget of 10000, rewriting the first
        // 4096 bytes of a 4096-byte file passes, but appending 4096 more makes 12288 and is
        // refused before anything reaches the disk.
        if (end > size && used() + (end - size) > budget_) {
            ++refused_;
            return SQLITE_FULL;
        }
        const int rc = f->real()->pMethods->xWrite(f->real(), data, amount, offset);
        if (rc == SQLITE_OK && end > size) size = end;
        return rc;
    }

    static int truncate(sqlite3_file* file, sqlite3_int64 to) {
        File* f = of(file);
        const int rc = f->real()->pMethods->xTruncate(f->real(), to);
        // The size is asked of the file again, not taken from the request, so the table holds what
        // the default layer really left.
        if (rc == SQLITE_OK) f->real()->pMethods->xFileSize(f->real(), &sizes()[*f->name]);
        return rc;
    }

    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir) {
        auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
        const int rc = real->xDelete(real, name, syncDir);
        // A failed delete keeps its entry, so the room stays counted.
        if (rc == SQLITE_OK) sizes().erase(name);
        return rc;
    }

    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline sqlite3_io_methods methods_{};
    static inline sqlite3_int64 budget_ = 0;
    static inline int refused_ = 0;
};

} // namespace testvfs
