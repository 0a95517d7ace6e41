// The gearbox on its own: the gear for a speed, reverse, the revs it settles to, a stopped engine.
#include "platform/vehicle/Gearbox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using sk::Gearbox;

// Steps long enough for the revs to settle.
Gearbox settle(const Gearbox::Reading& r, const Gearbox::Settings& s = {}) {
    Gearbox g;
    for (int i = 0; i < 100; ++i) g.step(s, r);
    return g;
}

TEST(Gearbox, PicksTheGearAndRevsForTheSpeed) {
    // 190 km/h over 5 gears: 38 km/h a gear.
    struct Case {
        float kmh, forward;
        int gear;
        float rpm;
    } cases[] = {
        {0.f, 0.f, 1, 900.f},           // at rest: idle
        {19.f, 5.f, 1, 3950.f},         // half way through first
        {57.f, 15.f, 2, 3950.f},        // half way through second
        {189.f, 52.f, 5, 6839.5f},      // near the top of the last gear
        {400.f, 110.f, 5, 6969.5f},     // beyond top speed: the last gear, just below the red line
        {17.5f, -4.9f, -1, 3950.f},     // reversing at half of the reverse top speed
    };
    for (const Case& c : cases) {
        const Gearbox g = settle({true, c.kmh, c.forward, 0.f, true});
        EXPECT_EQ(g.gear(), c.gear) << c.kmh << " km/h";
        EXPECT_NEAR(g.rpm(), c.rpm, 5.f) << c.kmh << " km/h";
    }
}

TEST(Gearbox, ThrottleLiftsTheRevsMostInTheAir) {
    const float ground = settle({true, 0.f, 0.f, 1.f, true}).rpm();
    const float air = settle({true, 0.f, 0.f, 1.f, false}).rpm();
    EXPECT_NEAR(ground, 900.f + 6100.f * 0.15f, 5.f);
    EXPECT_NEAR(air, 900.f + 6100.f * 0.8f, 5.f);
    // Throttle beyond the pedal's travel counts as full.
    EXPECT_NEAR(settle({true, 0.f, 0.f, 3.f, false}).rpm(), air, 1.f);
}

TEST(Gearbox, RevsMoveAQuarterOfTheWayEachStep) {
    Gearbox g;
    g.step({}, {true, 0.f, 0.f, 0.f, true});
    EXPECT_FLOAT_EQ(g.rpm(), 225.f);
    g.step({}, {true, 0.f, 0.f, 0.f, true});
    EXPECT_FLOAT_EQ(g.rpm(), 225.f + (900.f - 225.f) * 0.25f);
}

TEST(Gearbox, StoppedEngineReadsNoRevsAndKeepsItsGear) {
    Gearbox g = settle({true, 100.f, 27.f, 0.f, true});
    ASSERT_EQ(g.gear(), 3);
    g.step({}, {false, 0.f, -3.f, 1.f, true});
    EXPECT_EQ(g.rpm(), 0.f);
    EXPECT_EQ(g.gear(), 3);
}

TEST(Gearbox, DegenerateSettingsStayFinite) {
    Gearbox::Settings s;
    s.gears = 0;
    s.maxSpeed = 0.f;
    s.maxReverseSpeed = 0.f;
    const Gearbox g = settle({true, 50.f, 14.f, 0.5f, true}, s);
    EXPECT_EQ(g.gear(), 1);
    EXPECT_TRUE(std::isfinite(g.rpm()));
}

} // namespace
