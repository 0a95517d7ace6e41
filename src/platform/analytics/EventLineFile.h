#pragma once
// The JSON-lines file an analytics sink appends its events to: one {"event": NAME, "time":
// SECONDS} line per event. The file only ever grows, so a crash loses at most the last line.
// A file that cannot be written is reported once in the log and left alone after that; the sink
// keeps its events in memory.
#include <filesystem>
#include <string>

namespace sk {

class EventLineFile {
public:
    // An empty folder means the run has no saved data: nothing is written.
    // `sinkName` starts the log line ("App analytics", "Engine analytics").
    EventLineFile(std::filesystem::path directory, const char* fileName, std::string sinkName);

    // The file's path; empty when there is no folder.
    const std::filesystem::path& path() const { return path_; }
    void append(const std::string& name, double time);

private:
    std::filesystem::path directory_;
    std::filesystem::path path_;
    std::string sinkName_;
    bool failed_ = false;
};

} // namespace sk
