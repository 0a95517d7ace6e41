#pragma once
// The persistent app-analytics handler: starts the app-analytics service once per run and
// forwards event names to it once the service is ready. The first handler of a run serves the
// whole run; a later one (from another scene) removes itself at creation.
#include "base/GameServices.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

#include <atomic>
#include <string>

class AppAnalyticsHandler : public sk::Component, public AppEventSink {
public:
    void sendAppEvent(const std::string& eventName) override { _SendEvents(eventName); }

    static sk::Ref<AppAnalyticsHandler> instance;

    // Written once, false to true, by the service's worker thread; read by senders on the main
    // thread.
    std::atomic<bool> isAppAnalyticsEnabled{false};

    // Logs the event with the app-analytics service while it is enabled; drops it otherwise.
    void _SendEvents(std::string _event);

    void onCreate() override;
    void onFirstFrame() override;

    static void describe(sk::Describe<AppAnalyticsHandler>& d);

private:
    void InitAnalytics();
};
