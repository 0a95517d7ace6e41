#pragma once
// Rotations as euler angles in degrees, the way content writes them: yaw about Y, then pitch
// about X, then roll about Z (q = yaw * pitch * roll). Angles read back lie in [0, 360), so a
// needle turned 30 degrees clockwise about z reads 330.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace sk {

inline glm::quat fromEulerDegrees(const glm::vec3& e) {
    const glm::quat qy = glm::angleAxis(glm::radians(e.y), glm::vec3(0.f, 1.f, 0.f));
    const glm::quat qx = glm::angleAxis(glm::radians(e.x), glm::vec3(1.f, 0.f, 0.f));
    const glm::quat qz = glm::angleAxis(glm::radians(e.z), glm::vec3(0.f, 0.f, 1.f));
    return glm::normalize(qy * qx * qz);
}

// An angle in degrees brought into [0, 360).
inline float wrapDegrees(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0.f) a += 360.f;
    return a >= 360.f ? 0.f : a;
}

inline glm::vec3 eulerDegrees(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q)); // m[column][row]
    const float sinPitch = std::clamp(-m[2][1], -1.f, 1.f);
    float pitch = std::asin(sinPitch), yaw = 0.f, roll = 0.f;
    if (std::abs(sinPitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; all of it is yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
    }
    return {wrapDegrees(glm::degrees(pitch)), wrapDegrees(glm::degrees(yaw)), wrapDegrees(glm::degrees(roll))};
}

} // namespace sk
