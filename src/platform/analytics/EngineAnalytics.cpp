#include "platform/analytics/EngineAnalytics.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace sk {

EngineAnalytics::EngineAnalytics(Runtime& runtime, std::filesystem::path dataDirectory)
    : runtime_(&runtime), dataDirectory_(std::move(dataDirectory)) {}

EngineAnalytics& EngineAnalytics::of(Runtime& runtime) {
    if (auto* sink = runtime.system<EngineAnalytics>()) return *sink;
    auto sink = std::make_unique<EngineAnalytics>(runtime, runtime.app().dataDirectory);
    EngineAnalytics& ref = *sink;
    runtime.addSystem(std::move(sink));
    return ref;
}

void EngineAnalytics::customEvent(const std::string& name) { record(name, runtime_->time().time); }

std::filesystem::path EngineAnalytics::eventFile() const {
    return dataDirectory_.empty() ? std::filesystem::path() : dataDirectory_ / kEventFileName;
}

void EngineAnalytics::record(const std::string& name, double time) {
    EventRecorder::record(name, time);
    if (dataDirectory_.empty() || fileFailed_) return;
    // One line per event; the file only ever grows, so a crash loses at most the last line.
    std::error_code ec;
    std::filesystem::create_directories(dataDirectory_, ec);
    std::ofstream out(eventFile(), std::ios::app);
    const nlohmann::json line = {{"event", name}, {"time", time}};
    if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) {
        fileFailed_ = true;
        Log::write("Engine analytics: cannot write " + eventFile().string() + "; events stay in memory");
    }
}

} // namespace sk
