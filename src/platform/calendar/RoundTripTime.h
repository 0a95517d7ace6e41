#pragma once
// The round-trip date and time text of the reward calendar: ISO 8601 with seven fractional
// digits and a UTC offset, "2024-05-01T10:00:00.0000000+00:00". Written in UTC; read back with
// any offset ("Z" or +HH:MM / -HH:MM) and one to seven fractional digits.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace sk::calendar {

using TimePoint = std::chrono::system_clock::time_point;

// The time in round-trip form, in UTC with the offset "+00:00", to the 100 ns.
std::string formatRoundTrip(TimePoint t);
// The time a round-trip text names, or nothing when the text is not one (a wrong shape, a
// month 13, February 30, an hour 24, ...) or names a time the clock's type cannot hold (within
// a day of either end; with nanosecond clocks the years before 1678 and after 2261).
std::optional<TimePoint> parseRoundTrip(std::string_view text);

} // namespace sk::calendar
