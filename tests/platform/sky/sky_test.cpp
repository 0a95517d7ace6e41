// The sky and day-night cycle: its clock, the sun's path, the blend between the scene's own
// day look and the night, and the day and night calls it makes on every update.
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Render.h"
#include "platform/sky/DayNightCycle.h"

#include <gtest/gtest.h>

namespace {

TEST(SunPath, RisesAtSixIsHighestAtNoonAndSetsAtSix) {
    EXPECT_NEAR(sk::DayNightCycle::sunDirection(6.f).y, 0.f, 1e-5f);
    EXPECT_NEAR(sk::DayNightCycle::sunDirection(18.f).y, 0.f, 1e-5f);
    EXPECT_GT(sk::DayNightCycle::sunDirection(12.f).y, 0.9f);
    EXPECT_LT(sk::DayNightCycle::sunDirection(0.f).y, -0.9f);
    EXPECT_GT(sk::DayNightCycle::sunDirection(7.f).x, 0.f); // up in the east
    EXPECT_EQ(sk::DayNightCycle::daylightAt(0.9f), 1.f);
    EXPECT_EQ(sk::DayNightCycle::daylightAt(-0.9f), 0.f);
}

class Sky : public ::testing::Test {
protected:
    void SetUp() override {
        sk::Scene& s = rt.scene();
        s.render.sky = {0.5f, 0.7f, 0.9f, 1.f};
        s.render.ambient = {0.45f, 0.48f, 0.55f, 1.f};
        s.render.fogColor = {0.7f, 0.8f, 0.88f, 1.f};
        sunObj = s.createObject("Sun");
        sun = sunObj->addComponent<sk::Light>();
        sun->intensity = 1.2f;
        cycle = s.createObject("Skydome")->addComponent<sk::DayNightCycle>();
        cycle->sun = sk::refTo(sun);
        cycle->dayLength = 24.f; // an hour a second
        cycle->timeOfDay = 12.f;
        cycle->OnDay.addListener([this] { ++days; });
        cycle->OnNight.addListener([this] { ++nights; });
    }
    void advance(float seconds) {
        for (float t = 0.f; t < seconds - 1e-4f; t += 0.05f) rt.frame(0.05f);
    }
    sk::Runtime rt;
    sk::SceneObject* sunObj = nullptr;
    sk::Light* sun = nullptr;
    sk::DayNightCycle* cycle = nullptr;
    int days = 0, nights = 0;
};

TEST_F(Sky, AFullDayGoesFromTheScenesOwnLookToNightAndBack) {
    rt.frame(0.05f);
    const sk::RenderSettings day = rt.scene().render;
    EXPECT_EQ(day.sky, glm::vec4(0.5f, 0.7f, 0.9f, 1.f)); // noon is the look as authored
    EXPECT_FLOAT_EQ(sun->intensity, 1.2f);
    EXPECT_TRUE(cycle->isDay);
    EXPECT_LT(sunObj->forward().y, -0.9f); // the sun shines down from high up

    advance(12.f); // midnight
    EXPECT_NEAR(cycle->timeOfDay, 0.05f, 0.06f);
    EXPECT_FALSE(cycle->isDay);
    const sk::RenderSettings& night = rt.scene().render;
    EXPECT_LT(night.sky.r + night.sky.g + night.sky.b, 0.3f);
    EXPECT_LT(night.ambient.b, day.ambient.b);
    EXPECT_LT(night.fogColor.g, day.fogColor.g);
    EXPECT_LT(sun->intensity, 0.5f);       // the moon
    EXPECT_LT(sunObj->forward().y, -0.5f); // from above too
    EXPECT_GT(sun->color.b, sun->color.r);

    advance(12.f); // noon again
    EXPECT_NEAR(rt.scene().render.sky.b, 0.9f, 1e-3f);
    EXPECT_NEAR(sun->intensity, 1.2f, 1e-3f);
    EXPECT_TRUE(cycle->isDay);
    // Each update made one of the two calls: about half a day of each.
    EXPECT_EQ(days + nights, static_cast<int>(rt.time().frameCount));
    EXPECT_NEAR(days, nights, 4);
}

TEST_F(Sky, NightFallsAtSixAndTheClockStandsStillWhenPaused) {
    cycle->timeOfDay = 17.5f;
    rt.frame(0.05f);
    EXPECT_TRUE(cycle->isDay);
    advance(1.f);
    EXPECT_FALSE(cycle->isDay);
    const float at = cycle->timeOfDay;
    rt.time().timeScale = 0.f;
    advance(2.f);
    EXPECT_EQ(cycle->timeOfDay, at);
    cycle->dayLength = 0.f; // no length: the clock stops instead of racing
    rt.time().timeScale = 1.f;
    advance(1.f);
    EXPECT_EQ(cycle->timeOfDay, at);
}

} // namespace
