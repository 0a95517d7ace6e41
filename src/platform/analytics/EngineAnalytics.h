#pragma once
// The engine's custom-event analytics, as a recording sink: each event name with its game time
// is kept for the run and appended as a JSON line to engine_analytics_events.jsonl in the
// folder of the saved data (when the run has one).
//
//     sk::EngineAnalytics::of(runtime).customEvent("StartDriftLvl0");
#include "platform/analytics/AnalyticsLog.h"
#include "platform/analytics/EventLineFile.h"
#include "platform/core/Runtime.h"

#include <filesystem>
#include <string>

namespace sk {

class EngineAnalytics final : public EngineSystem, public EventRecorder {
public:
    static constexpr const char* kEventFileName = "engine_analytics_events.jsonl";

    // An empty folder keeps events in memory only.
    explicit EngineAnalytics(Runtime& runtime, std::filesystem::path dataDirectory = {});

    // The sink of this run, added to its engine systems on first use (in the run's data folder).
    static EngineAnalytics& of(Runtime& runtime);

    // Records an event at the current game time.
    void customEvent(const std::string& name);
    void record(const std::string& name, double time) override;

    std::filesystem::path eventFile() const { return eventFile_.path(); }
    void fixedStep(float) override {}

private:
    Runtime* runtime_;
    EventLineFile eventFile_;
};

} // namespace sk
