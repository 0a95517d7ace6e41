// The reward calendar's rules as tables: which day opens for a last claimed day, last claim
// time, now and the reset option; the round-trip time text; the countdown; and the run's random
// generator the offers draw from.
#include "platform/calendar/CalendarRules.h"
#include "platform/calendar/RoundTripTime.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace std::chrono;
using sk::calendar::CalendarDays;
using sk::calendar::TimePoint;

namespace {

const TimePoint kClaim = sys_days(year(2024) / 5 / 1) + hours(10);

TEST(CalendarRules, AvailabilityTable) {
    struct Case {
        const char* what;
        int lastDay;
        // Empty means never claimed, and that outweighs lastDay: a recorded day 4 without a time
        // still opens day 1.
        std::optional<TimePoint> lastTime;
        TimePoint now;
        bool reset;
        // The first number is the day that can be claimed now, 0 for none; the second is the last
        // claimed day that still counts. {4, 3} opens day 4 after day 3, and {1, 0} starts over.
        CalendarDays expected;
    };
    // The next day opens from exactly 24 h on. With reset on, 49 h is too late and the run falls
    // back to day 1; with reset off it carries on even after ten days. After day 7 the calendar
    // starts again either way. A clock that reads earlier than the claim opens nothing but keeps
    // the last day.
    const Case cases[] = {
        {"never claimed", 0, std::nullopt, kClaim, true, {1, 0}},
        {"never claimed, a day on record", 4, std::nullopt, kClaim, true, {1, 0}},
        {"just claimed", 1, kClaim, kClaim, true, {0, 1}},
        {"23 h 59 m later", 1, kClaim, kClaim + hours(23) + minutes(59), true, {0, 1}},
        {"exactly 24 h later", 1, kClaim, kClaim + hours(24), true, {2, 1}},
        {"25 h later", 3, kClaim, kClaim + hours(25), true, {4, 3}},
        {"47 h later", 3, kClaim, kClaim + hours(47), true, {4, 3}},
        {"49 h later, reset on", 3, kClaim, kClaim + hours(49), true, {1, 0}},
        {"49 h later, reset off", 3, kClaim, kClaim + hours(49), false, {4, 3}},
        {"ten days later, reset off", 5, kClaim, kClaim + hours(240), false, {6, 5}},
        {"a day after day 7", 7, kClaim, kClaim + hours(25), true, {1, 0}},
        {"days after day 7, reset off", 7, kClaim, kClaim + hours(73), false, {1, 0}},
        {"clock a day back", 2, kClaim, kClaim - hours(24), true, {0, 2}},
        {"clock two days back", 2, kClaim, kClaim - hours(49), true, {0, 2}},
        {"clock a second back", 2, kClaim, kClaim - seconds(1), false, {0, 2}},
        {"last day past the calendar's", 9, kClaim, kClaim + hours(25), true, {1, 0}},
        {"last day below 0", -2, kClaim, kClaim + hours(25), true, {1, 0}},
        // Times the clock holds that lie further apart than its type can say.
        {"a claim in 1700", 3, sys_days(year(1700) / 1 / 1), kClaim, false, {4, 3}},
        {"a claim in 2250, now 1700", 3, sys_days(year(2250) / 1 / 1), sys_days(year(1700) / 1 / 1), true, {0, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sk::calendar::checkAvailability(c.lastDay, c.lastTime, c.now, 7, c.reset), c.expected) << c.what;
    // A calendar without days never opens one.
    EXPECT_EQ(sk::calendar::checkAvailability(0, std::nullopt, kClaim, 0, true), (CalendarDays{0, 0}));
}

TEST(CalendarRules, CountdownToTheNextDay) {
    struct Case {
        TimePoint now;
        const char* text;
    };
    // The time left is the claim plus 24 h minus now, cut to whole seconds: 1 ms past 23 h leaves
    // 59 min 59.999 s and reads 00:59:59. Hours do not wrap into days, so a clock 100 h and 5 s
    // behind the claim reads 124:00:05.
    const Case cases[] = {
        {kClaim, "24:00:00"},
        {kClaim + hours(23), "01:00:00"},
        {kClaim + hours(23) + milliseconds(1), "00:59:59"},
        {kClaim + hours(23) + minutes(59) + seconds(59), "00:00:01"},
        {kClaim + hours(24), "00:00:00"},
        {kClaim + hours(30), "00:00:00"},                  // run out: never negative
        {kClaim - hours(24), "48:00:00"},                  // clock set back: the claim plus a day
        {kClaim - hours(100) - seconds(5), "124:00:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sk::calendar::countdownText(sk::calendar::untilNextDay(kClaim, c.now)), c.text);
    // Centuries apart: held at the clock's ends, never wrapped round.
    const TimePoint early = sys_days(year(1700) / 1 / 1), late = sys_days(year(2250) / 1 / 1);
    // The 550 years between these dates exceed the roughly 292 that a signed 64-bit count of
    // nanoseconds can hold, so a plain subtraction would overflow and could come out with the
    // wrong sign.
    EXPECT_EQ(sk::calendar::untilNextDay(early, late), system_clock::duration::min());
    EXPECT_EQ(sk::calendar::untilNextDay(late, early), system_clock::duration::max());
}

TEST(RoundTripTime, WritesSevenDigitsInUtcAndReadsEveryOffset) {
    EXPECT_EQ(sk::calendar::formatRoundTrip(kClaim), "2024-05-01T10:00:00.0000000+00:00");
    // The extra 789 ns tests the cut to seven digits: .123456789 is written .1234567, where
    // rounding would give .1234568.
    const TimePoint odd = sys_days(year(2000) / 2 / 29) + hours(23) + minutes(59) + seconds(59) + microseconds(123456) +
                          nanoseconds(789);
    EXPECT_EQ(sk::calendar::formatRoundTrip(odd), "2000-02-29T23:59:59.1234567+00:00");
    // This instant is a negative count from 1970, so the split into date and time must round down;
    // rounding towards zero would land on 1 January.
    EXPECT_EQ(sk::calendar::formatRoundTrip(sys_days(year(1969) / 12 / 31) + hours(23)), "1969-12-31T23:00:00.0000000+00:00");

    struct Case {
        const char* text;
        std::optional<TimePoint> expected;
    };
    // The offset is subtracted to reach UTC: 12:30 at +02:30 and 03:00 at -07:00 are both 10:00. A
    // fraction is read as decimal places, so .5 is 500 ms. The whole text must match, which is why
    // a trailing space or an offset without its colon is refused rather than half read.
    const Case cases[] = {
        {"2024-05-01T10:00:00.0000000+00:00", kClaim},
        {"2024-05-01T12:30:00.0000000+02:30", kClaim},
        {"2024-05-01T03:00:00.0000000-07:00", kClaim},
        {"2024-05-01T10:00:00Z", kClaim},
        {"2024-05-01T10:00:00.5Z", kClaim + milliseconds(500)},
        {"2024-05-01T10:00:00.0000001+00:00", kClaim + nanoseconds(100)},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2024-05-01T10:00:00", std::nullopt},               // no offset
        {"2024-05-01 10:00:00Z", std::nullopt},
        {"2024-13-01T10:00:00Z", std::nullopt},
        {"2023-02-29T10:00:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2024-05-01T10:60:00Z", std::nullopt},
        {"2024-05-01T10:00:00.Z", std::nullopt},
        {"2024-05-01T10:00:00.12345678Z", std::nullopt},     // more than seven digits
        {"2024-05-01T10:00:00+0200", std::nullopt},
        {"2024-05-01T10:00:00Z ", std::nullopt},
        {"2024-05-01T10:00:00+99:00", std::nullopt},
        // Well-formed, but no time the clock's type can hold.
        {"9999-12-31T23:59:59.9999999+00:00", std::nullopt},
        {"1600-01-01T00:00:00Z", std::nullopt},
        {"0001-01-01T00:00:00Z", std::nullopt},
        {"2250-06-01T00:00:00Z", TimePoint(sys_days(year(2250) / 6 / 1))},
        {"1700-01-01T00:00:00Z", TimePoint(sys_days(year(1700) / 1 / 1))},
    };
    for (const Case& c : cases) EXPECT_EQ(sk::calendar::parseRoundTrip(c.text), c.expected) << c.text;
    // What is written reads back to the same instant, to the 100 ns.
    using Ticks = duration<long long, std::ratio<1, 10'000'000>>;
    // Floors to steps of 100 ns before converting back to the clock's own unit, the same loss the
    // written text has.
    const TimePoint oddTo100ns = time_point_cast<system_clock::duration>(floor<Ticks>(odd));
    EXPECT_EQ(sk::calendar::parseRoundTrip(sk::calendar::formatRoundTrip(odd)), oddTo100ns);
}

TEST(RandomGenerator, SameSeedSameDrawsAndEveryValueEquallyLikely) {
    sk::Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.range(0, 4);
        EXPECT_EQ(x, b.range(0, 4));
        differs = differs || x != c.range(0, 4);
    }
    EXPECT_TRUE(differs);

    std::array<int, 4> counts{};
    sk::Random r;
    // The upper end is left out, so range(0, 4) gives 0 to 3 and fits the four counters. A fair
    // count has a standard deviation of about 87 around 10000, so a tolerance of 500 catches bias
    // without failing by chance.
    for (int i = 0; i < 40000; ++i) ++counts[static_cast<std::size_t>(r.range(0, 4))];
    for (int n : counts) EXPECT_NEAR(n, 10000, 500);
    // Edges: an empty range gives its start; negative ranges work.
    EXPECT_EQ(r.range(3, 3), 3);
    EXPECT_EQ(r.range(5, 2), 5);
    for (int i = 0; i < 50; ++i) {
        const int v = r.range(-3, -1);
        EXPECT_TRUE(v == -3 || v == -2);
        const float f = r.value();
        EXPECT_TRUE(f >= 0.f && f < 1.f);
    }
}

} // namespace
