#include "base/Analytics.h"

#include "base/GameServices.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/core/Runtime.h"

void SendAnalyticsEvent(sk::Runtime& runtime, const std::string& eventName) {
    // The engine's sink always gets the name; its result does not matter to the sender.
    sk::EngineAnalytics::of(runtime).customEvent(eventName);
    if (AppEventSink* handler = runtime.service<AppEventSink>()) handler->sendAppEvent(eventName);
}

std::string AnalyticsName(std::string_view text, int number) { return std::string(text) + std::to_string(number); }

std::string AnalyticsName(std::string_view prefix, int mode, int level) {
    return std::string(prefix) + std::to_string(mode) + "Lvl" + std::to_string(level);
}
