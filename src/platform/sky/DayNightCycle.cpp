/*
 * Works out the sun's direction from the hour, and from its height the share of daylight, the
 * strength of the glow and whether it is day. onFirstFrame stores the authored scene look and the
 * sun's values, and onUpdate does nothing until it has. From then on onUpdate advances the clock
 * and apply rewrites the scene's render settings and the light from those stored values, so
 * blending errors do not build up from frame to frame.
 */
#include "platform/sky/DayNightCycle.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {
constexpr float kPi = 3.14159265f;

// Runs from 0 at edge0 to 1 at edge1 along an S curve, flat at both ends; the edges must differ,
// as their distance is the divisor.
float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}
} // namespace

glm::vec3 DayNightCycle::sunDirection(float hours) {
    // Up in the east at 06:00, highest at noon (a little to the south), down in the west at 18:00.
    const float a = (hours - 6.f) / 24.f * 2.f * kPi;
    // At noon (0, 1, -0.35) is scaled to unit length, so the elevation peaks near 0.94.
    return glm::normalize(glm::vec3(std::cos(a), std::sin(a), -0.35f));
}

// On the horizon t is 0.12 / 0.32 = 0.375, so about 0.32 of the day look already shows.
float DayNightCycle::daylightAt(float elevation) { return smooth(-0.12f, 0.2f, elevation); }

// Strongest at an elevation of -0.02, and gone 0.25 above or below that.
float DayNightCycle::glowAt(float elevation) { return 1.f - smooth(0.f, 0.25f, std::abs(elevation + 0.02f)); }

float DayNightCycle::sunElevation() const { return sunDirection(timeOfDay).y; }
float DayNightCycle::daylight() const { return daylightAt(sunElevation()); }

void DayNightCycle::onFirstFrame() {
    // The scene as authored is its day look.
    day_ = object().scene()->render;
    if (Light* l = sun.get()) {
        sunDayColor_ = l->color;
        sunDayIntensity_ = l->intensity;
    }
    captured_ = true;
    // The inner fmod keeps the sign, so 24 is added before the second: -3 gives 21, and 25 gives
    // 1.
    timeOfDay = std::isfinite(timeOfDay) ? std::fmod(std::fmod(timeOfDay, 24.f) + 24.f, 24.f) : 12.f;
    // The per-frame call of this same frame applies the look.
}

void DayNightCycle::onUpdate() {
    if (!captured_) return;
    if (dayLength > 0.f && std::isfinite(dayLength)) {
        timeOfDay += time().deltaTime / dayLength * 24.f;
        timeOfDay = std::fmod(timeOfDay, 24.f);
        if (timeOfDay < 0.f) timeOfDay += 24.f;
    }
    apply();
}

void DayNightCycle::apply() {
    const glm::vec3 toSun = sunDirection(timeOfDay);
    const float elevation = toSun.y;
    const float k = daylightAt(elevation), glow = glowAt(elevation);
    isDay = elevation > 0.f;

    RenderSettings& look = object().scene()->render;
    auto blend = [&](const glm::vec4& night, const glm::vec4& day, float glowShare) {
        glm::vec4 c = glm::mix(night, day, k);
        // The glow dims with the daylight but keeps at least 0.35 of its strength. This scales
        // alpha too, so the day look's alpha is put back afterwards.
        c = glm::mix(c, glowColor * std::max(k, 0.35f), glow * glowShare);
        c.a = day.a;
        return c;
    };
    look.sky = blend(nightSky, day_.sky, 0.45f);
    look.fogColor = blend(nightFog, day_.fogColor, 0.6f);
    look.ambient = blend(nightAmbient, day_.ambient, 0.15f);

    if (Light* l = sun.get()) {
        // The sun by day, the moon (opposite it) by night; each fades out at the horizon.
        const bool moon = elevation <= 0.f;
        const glm::vec3 from = moon ? -toSun : toSun;
        const float height = std::abs(elevation);
        // The light shines along its forward, so it looks away from the body it stands for.
        l->object().lookAt(l->object().position() - from);
        if (moon) {
            l->color = moonColor;
            // Zero at the horizon, as is the sun's intensity below, which hides the light's jump
            // to the opposite side.
            l->intensity = moonIntensity * smooth(0.f, 0.2f, height);
        } else {
            l->color = glm::mix(glowColor, sunDayColor_, smooth(0.f, 0.3f, height));
            l->color.a = sunDayColor_.a;
            l->intensity = sunDayIntensity_ * smooth(0.f, 0.15f, height);
        }
    }
    (isDay ? OnDay : OnNight).invoke();
}

void registerSkyTypes(Registry& r) {
    if (r.registeredAlready("DayNightCycle", "sky")) return;
    r.add<DayNightCycle>("DayNightCycle", [](Describe<DayNightCycle>& d) {
        d.field("dayLength", &DayNightCycle::dayLength).field("timeOfDay", &DayNightCycle::timeOfDay)
            .field("sun", &DayNightCycle::sun).field("nightSky", &DayNightCycle::nightSky)
            .field("nightAmbient", &DayNightCycle::nightAmbient).field("nightFog", &DayNightCycle::nightFog)
            .field("glowColor", &DayNightCycle::glowColor).field("moonColor", &DayNightCycle::moonColor)
            .field("moonIntensity", &DayNightCycle::moonIntensity).field("OnDay", &DayNightCycle::OnDay)
            .field("OnNight", &DayNightCycle::OnNight).field("isDay", &DayNightCycle::isDay);
    });
}

} // namespace sk
