#pragma once
#include <cstdint>

namespace sk {

// The clocks of a run. Game time is real time scaled by timeScale; physics runs at a fixed step.
struct Time {
    double time = 0.0;            // game seconds since the run began
    double realtime = 0.0;        // real seconds since the run began (ignores the time scale)
    float deltaTime = 0.f;        // game seconds of this frame
    float unscaledDeltaTime = 0.f;// real seconds of this frame
    float timeScale = 1.f;
    float fixedDeltaTime = 0.02f; // 50 Hz physics
    double fixedTime = 0.0;       // game time of the last physics step
    float fixedAlpha = 0.f;       // how far drawing is between the last two physics steps (0..1)
    std::uint64_t frameCount = 0;
};

} // namespace sk
