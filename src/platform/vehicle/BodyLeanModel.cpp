#include "platform/vehicle/BodyLeanModel.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kLongestStep = 1.f / 120.f; // the spring is stepped at least this finely

// One damped spring towards `target`, kept within +-limit (stopped at the limit).
void spring(float& angle, float& rate, float target, float limit, float omega, float zeta, float dt) {
    rate += (omega * omega * (target - angle) - 2.f * zeta * omega * rate) * dt;
    angle += rate * dt;
    if (std::abs(angle) > limit) {
        angle = std::copysign(limit, angle);
        if (rate * angle > 0.f) rate = 0.f;
    }
}
} // namespace

void BodyLeanModel::step(const Settings& s, float dt, float sideways, float forwards) {
    if (!(dt > 0.f)) return;
    const float maxRoll = std::max(s.maxRoll, 0.f), maxPitch = std::max(s.maxPitch, 0.f);
    // Out of the corner: a pull to the right puts the weight on the left springs.
    const float rollTarget = std::clamp(s.rollPerG * sideways / kGravity, -maxRoll, maxRoll);
    // Braking (a pull backwards) loads the front springs: the nose goes down.
    const float pitchTarget = std::clamp(-s.pitchPerG * forwards / kGravity, -maxPitch, maxPitch);
    const float omega = 6.2831853f * std::max(s.frequency, 0.1f);
    const float zeta = std::clamp(s.damping, 0.05f, 2.f);
    const int steps = std::min(64, static_cast<int>(std::ceil(dt / kLongestStep)));
    const float h = dt / static_cast<float>(steps);
    for (int k = 0; k < steps; ++k) {
        spring(roll_, rollRate_, rollTarget, maxRoll, omega, zeta, h);
        spring(pitch_, pitchRate_, pitchTarget, maxPitch, omega, zeta, h);
    }
}

void BodyLeanModel::reset() { roll_ = pitch_ = rollRate_ = pitchRate_ = 0.f; }

} // namespace sk
