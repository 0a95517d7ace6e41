/*
 * Writes a clock time as fixed-form UTC text with seven decimals and reads such text back, also
 * with other offsets. Both directions count in 100 ns ticks, so anything finer is lost in writing.
 * Reading is strict: a malformed field, trailing text or a time outside the clock's range gives no
 * value.
 */
#include "platform/calendar/RoundTripTime.h"

#include <cstdio>

namespace sk::calendar {

namespace {

using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>; // 100 ns

// Reads exactly n ASCII digits, with no sign or spaces, and checks the length first so callers may
// pass a position near the end. After a failure `out` may hold a partial number.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

} // namespace

std::string formatRoundTrip(TimePoint t) {
    using namespace std::chrono;
    // Rounding down rather than towards zero keeps the time of day positive before 1970: one tick
    // before the epoch becomes 1969-12-31 23:59:59.9999999.
    const auto ticks = floor<Ticks>(t.time_since_epoch());
    const sys_days day = floor<days>(sys_time<Ticks>(ticks));
    const year_month_day ymd{day};
    const Ticks inDay = ticks - day.time_since_epoch();
    const hh_mm_ss<Ticks> hms{inDay};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%07lld+00:00", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                  static_cast<long long>(hms.subseconds().count()));
    return buf;
}

std::optional<TimePoint> parseRoundTrip(std::string_view s) {
    using namespace std::chrono;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // The length test must come before the separators are indexed; it covers every fixed position
    // up to the seconds.
    if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d) || s[10] != 'T' || !digits(s, 11, 2, h) || s[13] != ':' || !digits(s, 14, 2, mi) ||
        s[16] != ':' || !digits(s, 17, 2, sec))
        return std::nullopt;
    const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // ok() refuses dates such as 30 February; a leap second written as 60 is refused too.
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    std::size_t i = 19;
    long long fraction = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        std::size_t n = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++n) {
            if (n == 7) return std::nullopt;
            fraction = fraction * 10 + (s[i] - '0');
        }
        if (n == 0) return std::nullopt;
        // Pads to ticks: ".5" reads as 5 and becomes 5000000, half a second.
        for (; n < 7; ++n) fraction *= 10;
    }
    long long offsetSeconds = 0;
    if (i < s.size() && s[i] == 'Z') {
        ++i;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        int oh = 0, om = 0;
        if (!digits(s, i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(s, i + 4, 2, om) || oh > 14 ||
            om > 59)
            return std::nullopt;
        // The offset is later subtracted to reach UTC: 12:00 at +02:00 is 7200 s ahead, so 10:00.
        offsetSeconds = (s[i] == '-' ? -1 : 1) * (oh * 3600LL + om * 60LL);
        i += 6;
    } else {
        return std::nullopt; // the round-trip form always says its offset
    }
    if (i != s.size()) return std::nullopt;
    // In 100 ns steps every year from 0001 to 9999 fits; the clock's own type holds far fewer,
    // and a time outside them is no time this clock can be compared with.
    const Ticks utc = Ticks(sys_days(ymd).time_since_epoch()) + hours(h) + minutes(mi) + seconds(sec) +
                      Ticks(fraction) - seconds(offsetSeconds);
    // A day is kept free at both ends, so the conversion to the clock's own type below cannot
    // overflow.
    constexpr Ticks lowest = ceil<Ticks>(TimePoint::min().time_since_epoch()) + days(1);
    constexpr Ticks highest = floor<Ticks>(TimePoint::max().time_since_epoch()) - days(1);
    if (utc < lowest || utc > highest) return std::nullopt;
    return TimePoint(duration_cast<system_clock::duration>(utc));
}

} // namespace sk::calendar
