/*
 * Shares `MoveTexture::offsetAt`, so both scroll by the same rule; here the speed is a described
 * field that content can set.
 */
#include "play/ScrollMainOffset.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"
#include "play/MoveTexture.h"

void ScrollMainOffset::describe(sk::Describe<ScrollMainOffset>& d) {
    d.field("scrollSpeed", &ScrollMainOffset::scrollSpeed);
}

void ScrollMainOffset::onFirstFrame() { rend = object().getRef<sk::MeshRenderer>(); }

// Does nothing on an object that has no MeshRenderer.
void ScrollMainOffset::onUpdate() {
    if (sk::MeshRenderer* r = rend.get())
        r->sharedMaterial().setTextureOffset("_MainTex", MoveTexture::offsetAt(time().time, scrollSpeed));
}
