#pragma once
// The app-analytics service, a small layer of our own: an asynchronous dependency check that
// completes on a worker thread, a default app instance, a collection switch and event logging
// by name. Logged events are kept for the run with their game time and appended as JSON lines
// ({"event": NAME, "time": SECONDS}) to app_analytics_events.jsonl beside the saved data.
//
// The service belongs to a run: AppAnalytics::of(runtime) finds it among the engine systems or
// adds it on first use.
#include "platform/analytics/AnalyticsLog.h"
#include "platform/analytics/EventLineFile.h"
#include "platform/core/Runtime.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

const char* dependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> parseDependencyStatus(std::string_view name);

// The service's default app instance; analytics needs it to exist before collection starts.
struct AppAnalyticsApp {
    std::string name = "[DEFAULT]";
};

class AppAnalytics final : public EngineSystem, public EventRecorder {
public:
    // Environment setting that decides the dependency status the check reports (a status name,
    // for example "UnavailableMissing"); the check reports Available when it is unset.
    static constexpr const char* kStatusSetting = "SKIDLINE_APP_ANALYTICS_STATUS";
    static constexpr const char* kEventFileName = "app_analytics_events.jsonl";

    // An empty folder keeps events in memory only.
    explicit AppAnalytics(Runtime& runtime, std::filesystem::path dataDirectory = {});
    ~AppAnalytics() override; // waits for a check still running
    AppAnalytics(const AppAnalytics&) = delete;
    AppAnalytics& operator=(const AppAnalytics&) = delete;

    // The service of this run (added to the run's engine systems on first use).
    static AppAnalytics& of(Runtime& runtime);

    // The status the next dependency check reports; from the environment setting by default.
    DependencyStatus reportedStatus = DependencyStatus::Available;

    // Starts the check; `done` runs on a worker thread with the resulting status.
    void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // Blocks until every started check has completed (tests and scenario steps use it).
    void waitForChecks();
    // Scenarios: each check is waited for as it starts (its completion still runs on the
    // worker), so what the game sends right after starting it is kept or dropped alike in
    // every run.
    bool settleChecksAtOnce = false;
    int checksStarted() const { return checksStarted_; }

    AppAnalyticsApp& defaultInstance() { return app_; }

    // Collection switch; events are recorded only while it is on.
    void setAnalyticsCollectionEnabled(bool on) { collection_.store(on); }
    bool analyticsCollectionEnabled() const { return collection_.load(); }

    // Logs an event by name, with no parameters, at the current game time. Dropped while
    // collection is off. Main thread only.
    void logEvent(const std::string& name);
    void record(const std::string& name, double time) override;

    std::filesystem::path eventFile() const { return eventFile_.path(); }

    void fixedStep(float) override {}
    // A check started in one frame has completed by the next frame's physics step, so a run
    // (a scenario above all) sees the service become ready at the same frame every time.
    void afterFixedSteps() override { waitForChecks(); }

private:
    Runtime* runtime_;
    EventLineFile eventFile_;
    AppAnalyticsApp app_;
    std::atomic<bool> collection_{false};
    std::mutex workersMutex_;
    std::vector<std::thread> workers_;
    int checksStarted_ = 0;
};

} // namespace sk
