/*
 * The offset is worked out from total game time rather than added up frame by frame, so uneven
 * frames cause no drift.
 */
#include "play/MoveTexture.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

// Nothing to set in content: the speed is fixed.
void MoveTexture::describe(sk::Describe<MoveTexture>&) {}

// Multiplies in double to keep precision late in a long run; 4 seconds at 0.75 gives 3.0, not
// wrapped.
glm::vec2 MoveTexture::offsetAt(double seconds, float speed) {
    return {static_cast<float>(seconds * static_cast<double>(speed)), 0.f};
}

void MoveTexture::onFirstFrame() { rend = object().getRef<sk::MeshRenderer>(); }

void MoveTexture::onUpdate() {
    if (sk::MeshRenderer* r = rend.get()) r->sharedMaterial().setTextureOffset("_MainTex", offsetAt(time().time, scrollSpeed));
}
