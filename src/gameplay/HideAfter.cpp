/*
 * Each enabling starts a sequence that waits out `delay` and then deactivates the object, so every
 * later showing gets its own wait.
 */
#include "gameplay/HideAfter.h"

#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

void HideAfter::describe(sk::Describe<HideAfter>& d) { d.field("delay", &HideAfter::delay); }

void HideAfter::onEnable() { startSequence(hideLater()); }

sk::Sequence HideAfter::hideLater() {
    co_await sk::wait(delay);
    object().setActive(false);
}
