#include "platform/render/Render.h"

namespace sk {

Material& MeshRenderer::sharedMaterial() {
    if (!material) {
        material = std::make_shared<Material>();
        material->color = color;
        material->texture = texture;
        material->transparent = transparent;
        madeEarly_ = !created_;
    }
    return *material;
}

// Content that names this renderer's material (a car's brake lights) may have it made while
// loading, before this renderer's own colour was read: it takes the renderer's look now.
void MeshRenderer::onCreate() {
    created_ = true;
    if (material && madeEarly_) {
        material->color = color;
        material->texture = texture;
        material->transparent = transparent;
    }
    madeEarly_ = false;
    sharedMaterial();
}

} // namespace sk
