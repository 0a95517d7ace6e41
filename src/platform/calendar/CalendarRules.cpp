#include "platform/calendar/CalendarRules.h"

#include <algorithm>
#include <cstdio>

namespace sk::calendar {

namespace {
std::chrono::seconds secondsOf(TimePoint t) { return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()); }
} // namespace

CalendarDays checkAvailability(int lastClaimedDay, std::optional<TimePoint> lastClaim, TimePoint now, int dayCount,
                               bool resetOnMiss) {
    if (dayCount <= 0) return {0, 0};
    if (!lastClaim) return {1, 0};
    lastClaimedDay = std::clamp(lastClaimedDay, 0, dayCount);
    // In whole seconds: two times the clock holds may lie further apart than its type can say.
    const std::chrono::seconds elapsed = secondsOf(now) - secondsOf(*lastClaim);
    // A clock that went back before the claim opens nothing: counting the distance either way
    // would hand out the next day for turning the clock back a day.
    if (elapsed < std::chrono::seconds::zero()) return {0, lastClaimedDay};
    const auto wholeDays = elapsed.count() / (24 * 3600);
    if (wholeDays == 0) return {0, lastClaimedDay};
    if (wholeDays >= 2 && resetOnMiss) return {1, 0};
    // The next day; after the last day the cycle starts again.
    if (lastClaimedDay >= dayCount) return {1, 0};
    return {lastClaimedDay + 1, lastClaimedDay};
}

Duration untilNextDay(TimePoint lastClaim, TimePoint now) {
    using namespace std::chrono;
    const seconds whole = secondsOf(lastClaim) + hours(24) - secondsOf(now);
    // Held within the clock's range, as whole seconds and the rest.
    constexpr seconds most = floor<seconds>(Duration::max()) - seconds(1);
    if (whole >= most) return Duration::max();
    if (whole <= -most) return Duration::min();
    const Duration rest = (lastClaim - floor<seconds>(lastClaim)) - (now - floor<seconds>(now));
    return duration_cast<Duration>(whole) + rest;
}

std::string countdownText(Duration left) {
    using namespace std::chrono;
    const long long total = std::max<long long>(0, floor<seconds>(left).count());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return buf;
}

} // namespace sk::calendar
