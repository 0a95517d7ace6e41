/*
 * A collision with an object tagged Player schedules `_Destroy` by name, so the name given in
 * `describe` and the one passed to `invoke` must stay the same.
 */
#include "play/ObjectOff.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/registry/Registry.h"

void ObjectOff::describe(sk::Describe<ObjectOff>& d) {
    d.field("DestroyAfter", &ObjectOff::DestroyAfter).method("_Destroy", &ObjectOff::_Destroy);
}

void ObjectOff::onCollisionEnter(const sk::Collision& collision) {
    if (collision.gameObject && collision.gameObject->tag == "Player") invoke("_Destroy", DestroyAfter);
}

// Switches the object off rather than destroying it.
void ObjectOff::_Destroy() { object().setActive(false); }
