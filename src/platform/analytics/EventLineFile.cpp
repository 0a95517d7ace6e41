/*
 * Appends each event to a file as one JSON line, reopening it per call, until the first failure
 * seen turns writing off for this object.
 */
#include "platform/analytics/EventLineFile.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <utility>

namespace sk {

EventLineFile::EventLineFile(std::filesystem::path directory, const char* fileName, std::string sinkName)
    : directory_(std::move(directory)), sinkName_(std::move(sinkName)) {
    if (!directory_.empty()) path_ = directory_ / fileName;
}

void EventLineFile::append(const std::string& name, double time) {
    if (path_.empty() || failed_) return;
    std::error_code ec;
    // The error is not examined here: if the folder is missing, opening the file fails and is
    // handled below.
    std::filesystem::create_directories(directory_, ec);
    std::ofstream out(path_, std::ios::app);
    const nlohmann::json line = {{"event", name}, {"time", time}};
    // Invalid UTF-8 in a name is replaced, where the default handler would throw.
    if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) {
        // Say it once rather than for every event.
        failed_ = true;
        Log::write(sinkName_ + ": cannot write " + path_.string() + "; events stay in memory");
    }
}

} // namespace sk
