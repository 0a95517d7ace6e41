#pragma once
// How the game sends an analytics event: the engine's custom-event analytics always, then the
// app-analytics handler (an AppEventSink) when this run has one. Every sender goes through here.
#include <string>
#include <string_view>

namespace sk {
class Runtime;
}

void SendAnalyticsEvent(sk::Runtime& runtime, const std::string& eventName);

// "StartDriftLvl" + 0 -> "StartDriftLvl0"; numbers in decimal, a minus sign when negative.
std::string AnalyticsName(std::string_view text, int number);
// The button names of the gameplay panels: prefix, the mode number, "Lvl", the level number
// ("Next" + 0 + "Lvl" + -1 -> "Next0Lvl-1").
std::string AnalyticsName(std::string_view prefix, int mode, int level);
