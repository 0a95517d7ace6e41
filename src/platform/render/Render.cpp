/*
 * Builds a renderer's own material from its colour, texture and transparency when none was
 * assigned.
 */
#include "platform/render/Render.h"

namespace sk {

Material& MeshRenderer::sharedMaterial() {
    if (!material) {
        material = std::make_shared<Material>();
        material->color = color;
        material->texture = texture;
        material->transparent = transparent;
    }
    return *material;
}

} // namespace sk
