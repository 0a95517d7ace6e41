#pragma once
// The sky and day-night cycle of a scene. The clock runs on game time: a whole day of 24 hours
// takes `dayLength` seconds of play, starting at `timeOfDay`. Each frame it moves the sun (the
// `sun` light) along its path, and blends the scene's sky colour, ambient light and fog colour
// and the sun's colour and strength between the look authored for the scene (its day look,
// taken when the cycle starts) and the night colours below, with a warm glow around sunrise
// and sunset. By night the light comes dim and blue from the moon, opposite the sun.
//
// It is day while the sun is above the horizon (06:00 to 18:00). On every update the cycle runs
// `OnDay` while it is day and `OnNight` while it is night, so whatever the scene binds there
// (a day flag of the game, lamps) follows the sky without the sky knowing of it.
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Render.h"

#include <glm/glm.hpp>

namespace sk {

class DayNightCycle : public Component {
public:
    float dayLength = 1200.f; // seconds of game time for 24 hours; 0 or less stops the clock
    float timeOfDay = 9.5f;   // hours, 0..24
    Ref<Light> sun;
    glm::vec4 nightSky{0.035f, 0.05f, 0.1f, 1.f};
    glm::vec4 nightAmbient{0.1f, 0.12f, 0.19f, 1.f};
    glm::vec4 nightFog{0.05f, 0.07f, 0.12f, 1.f};
    glm::vec4 glowColor{0.98f, 0.55f, 0.3f, 1.f}; // the sky near sunrise and sunset
    glm::vec4 moonColor{0.55f, 0.65f, 0.9f, 1.f};
    float moonIntensity = 0.3f;
    CallbackList OnDay;
    CallbackList OnNight;

    bool isDay = true; // state: the sun is above the horizon
    // The sun's height over the horizon, -1 (midnight) .. 1 (noon).
    float sunElevation() const;
    // How much of the day look shows, 0 deep night .. 1 full day.
    float daylight() const;

    void onFirstFrame() override;
    void onUpdate() override;

    // The pure arithmetic of the cycle, for one moment.
    static glm::vec3 sunDirection(float hours); // unit vector towards the sun
    static float daylightAt(float elevation);
    static float glowAt(float elevation);

private:
    void apply();

    bool captured_ = false;
    RenderSettings day_;
    glm::vec4 sunDayColor_{1.f};
    float sunDayIntensity_ = 1.f;
};

class Registry;
void registerSkyTypes(Registry& r);

} // namespace sk
