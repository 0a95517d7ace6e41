#pragma once
// What the world pass saw through: the active camera's matrices and the fog, kept for the
// interface pass so that labels placed in the world land where the world was drawn.
#include <glm/glm.hpp>

namespace desktop {

struct WorldView {
    bool valid = false;       // false when no camera was drawn this frame
    glm::mat4 viewProj{1.f};
    glm::vec3 cameraPos{0.f};
    float tanHalfFov = 0.577f; // tan of half the vertical field of view
    float nearClip = 0.1f;
    bool fog = false;
    float fogStart = 0.f, fogEnd = 0.f;
    int width = 0, height = 0; // pixels
};

} // namespace desktop
