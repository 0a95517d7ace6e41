// Opens arbitrary bytes as the preference store (the first half as the database file, the rest
// as its write-ahead log), reads every entry, writes and commits. Whatever the bytes, the store
// opens (perhaps from memory only) and never crashes, leaks or reads out of bounds.
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = [] {
        sk::Log::setEnabled(false);
        std::string tmpl = (fs::temp_directory_path() / "skidline-prefs-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return fs::path(tmpl);
    }();
    sk::Log::clear();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    const fs::path file = dir / "prefs.sqlite";
    const std::size_t half = size / 2;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(half));
    if (size > half)
        std::ofstream(file.string() + "-wal", std::ios::binary)
            .write(reinterpret_cast<const char*>(data + half), static_cast<std::streamsize>(size - half));
    {
        auto store = sk::PreferenceStore::open(file);
        for (const auto& e : store->entries()) (void)store->getString(e.key);
        store->setInt("Cash", 7);
        store->setString("Mode", "drift");
        store->commitFrame();
        store->flush();
        if (store->persistent() && store->getInt("Cash") != 7) std::abort();
    }
    return 0;
}
