/*
 * Answers dependency checks on worker threads with a status read from the environment or set by
 * the game, and records named events while collection is on. An event passes the switch in
 * logEvent, then record keeps it in memory, tells the listener and appends it to the file. Workers
 * are joined after the fixed steps, in the destructor, or at once when checks are set to settle.
 */
#include "platform/analytics/AppAnalytics.h"

#include "platform/core/Log.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace sk {

namespace {

constexpr std::array<std::pair<DependencyStatus, const char*>, 8> kStatusNames{{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};

// An empty setting counts as unset. A name that matches nothing, such as "missing", is logged and
// becomes UnavailableOther instead of passing for Available.
DependencyStatus statusFromEnvironment() {
    const char* setting = std::getenv(AppAnalytics::kStatusSetting);
    if (!setting || !*setting) return DependencyStatus::Available;
    if (auto s = parseDependencyStatus(setting)) return *s;
    Log::write(std::string("Unknown app-analytics status setting \"") + setting + "\"; reporting UnavailableOther");
    return DependencyStatus::UnavailableOther;
}

} // namespace

const char* dependencyStatusName(DependencyStatus status) {
    for (const auto& [s, name] : kStatusNames)
        if (s == status) return name;
    return "UnavailableOther";
}

// The match is exact and case-sensitive; no match gives nullopt, so the caller picks the fallback.
std::optional<DependencyStatus> parseDependencyStatus(std::string_view name) {
    for (const auto& [s, n] : kStatusNames)
        if (name == n) return s;
    return std::nullopt;
}

AppAnalytics::AppAnalytics(Runtime& runtime, std::filesystem::path dataDirectory)
    : reportedStatus(statusFromEnvironment()), runtime_(&runtime),
      eventFile_(std::move(dataDirectory), kEventFileName, "App analytics") {}

// Destroying a thread that is still joinable would end the program.
AppAnalytics::~AppAnalytics() { waitForChecks(); }

AppAnalytics& AppAnalytics::of(Runtime& runtime) {
    if (auto* existing = runtime.system<AppAnalytics>()) return *existing;
    auto service = std::make_unique<AppAnalytics>(runtime, runtime.app().dataDirectory);
    AppAnalytics& ref = *service;
    runtime.addSystem(std::move(service));
    return ref;
}

void AppAnalytics::checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // Copied here so that a later change of reportedStatus does not alter a check already running.
    const DependencyStatus status = reportedStatus;
    ++checksStarted_;
    // The completion runs on the worker, never on the caller's thread.
    std::thread worker([status, done = std::move(done)] {
        if (done) done(status);
    });
    if (settleChecksAtOnce) {
        worker.join();
        return;
    }
    std::lock_guard lock(workersMutex_);
    workers_.push_back(std::move(worker));
}

void AppAnalytics::waitForChecks() {
    // Taken out under the lock and joined outside it, so the mutex is not held while workers
    // finish.
    std::vector<std::thread> finishing;
    {
        std::lock_guard lock(workersMutex_);
        finishing.swap(workers_);
    }
    for (auto& t : finishing)
        if (t.joinable()) t.join();
}

void AppAnalytics::logEvent(const std::string& name) {
    if (!collection_.load()) return;
    record(name, runtime_->time().time);
}

void AppAnalytics::record(const std::string& name, double time) {
    // A direct call skips the collection switch, which logEvent tests.
    EventRecorder::record(name, time);
    eventFile_.append(name, time);
}

} // namespace sk
