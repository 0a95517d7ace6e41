/*
 * Records named engine events at the current game time: customEvent stamps the name, and record
 * keeps it in memory, notifies the listener, then appends it to the run's file.
 */
#include "platform/analytics/EngineAnalytics.h"

#include <utility>

namespace sk {

EngineAnalytics::EngineAnalytics(Runtime& runtime, std::filesystem::path dataDirectory)
    : runtime_(&runtime), eventFile_(std::move(dataDirectory), kEventFileName, "Engine analytics") {}

EngineAnalytics& EngineAnalytics::of(Runtime& runtime) {
    if (auto* sink = runtime.system<EngineAnalytics>()) return *sink;
    auto sink = std::make_unique<EngineAnalytics>(runtime, runtime.app().dataDirectory);
    // Taken before the move, which leaves the local pointer empty.
    EngineAnalytics& ref = *sink;
    runtime.addSystem(std::move(sink));
    return ref;
}

void EngineAnalytics::customEvent(const std::string& name) { record(name, runtime_->time().time); }

void EngineAnalytics::record(const std::string& name, double time) {
    EventRecorder::record(name, time);
    eventFile_.append(name, time);
}

} // namespace sk
