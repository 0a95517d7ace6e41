#include "platform/calendar/CalendarRules.h"

#include <algorithm>
#include <cstdio>

namespace sk::calendar {

CalendarDays checkAvailability(int lastClaimedDay, std::optional<TimePoint> lastClaim, TimePoint now, int dayCount,
                               bool resetOnMiss) {
    if (dayCount <= 0) return {0, 0};
    if (!lastClaim) return {1, 0};
    lastClaimedDay = std::clamp(lastClaimedDay, 0, dayCount);
    const Duration elapsed = now - *lastClaim;
    // A clock that went back before the claim opens nothing: counting the distance either way
    // would hand out the next day for turning the clock back a day.
    if (elapsed < Duration::zero()) return {0, lastClaimedDay};
    const auto wholeDays = std::chrono::floor<std::chrono::hours>(elapsed).count() / 24;
    if (wholeDays == 0) return {0, lastClaimedDay};
    if (wholeDays >= 2 && resetOnMiss) return {1, 0};
    // The next day; after the last day the cycle starts again.
    if (lastClaimedDay >= dayCount) return {1, 0};
    return {lastClaimedDay + 1, lastClaimedDay};
}

Duration untilNextDay(TimePoint lastClaim, TimePoint now) { return lastClaim + std::chrono::hours(24) - now; }

std::string countdownText(Duration left) {
    using namespace std::chrono;
    const long long total = std::max<long long>(0, floor<seconds>(left).count());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return buf;
}

} // namespace sk::calendar
