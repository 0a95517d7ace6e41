#pragma once
// The rules of a daily reward calendar: one reward a day, claimed in order, day d being entry
// d - 1. A day opens 24 hours after the last claim; missing a whole further day either restarts
// the cycle at day 1 (reset on miss) or simply goes on with the next day; after the last day
// the cycle starts again at day 1. A clock set back before the last claim opens nothing.
#include <chrono>
#include <optional>
#include <string>

namespace sk::calendar {

using TimePoint = std::chrono::system_clock::time_point;
using Duration = std::chrono::system_clock::duration;

struct CalendarDays {
    int availableDay = 0;   // the day that can be claimed now, 0 for none
    int lastClaimedDay = 0; // 0 when the cycle (re)starts
    bool operator==(const CalendarDays&) const = default;
};

// What can be claimed at `now` (the testing offset already added), given the last claimed day
// and the time of that claim (none: never claimed), for a calendar of `dayCount` days.
CalendarDays checkAvailability(int lastClaimedDay, std::optional<TimePoint> lastClaim, TimePoint now, int dayCount,
                               bool resetOnMiss);

// Time until the next day opens: the last claim plus 24 hours, minus now. More than a day when
// the clock was set back before the claim; negative once the day has opened.
Duration untilNextDay(TimePoint lastClaim, TimePoint now);

// "HH:MM:SS" of a time left: whole hours (past 23 when more than a day is left), minutes and
// seconds, each cut down to the whole unit; a time that has run out reads "00:00:00".
std::string countdownText(Duration left);

} // namespace sk::calendar
