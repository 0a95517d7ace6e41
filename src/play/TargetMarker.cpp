/*
 * Asks for the running event's next objective every frame, in the late update, and follows it.
 */
#include "play/TargetMarker.h"

#include "platform/core/Runtime.h"
#include "platform/registry/Registry.h"
#include "play/EventTarget.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

void TargetMarker::describe(sk::Describe<TargetMarker>& d) {
    d.field("visual", &TargetMarker::visual)
        .field("height", &TargetMarker::height)
        .field("bob", &TargetMarker::bob)
        .field("spin", &TargetMarker::spin);
}

void TargetMarker::onLateUpdate() {
    sk::SceneObject* target = EventTarget::next(runtime());
    sk::SceneObject* v = visual.get();
    // Calls `setActive` only when the state has to change.
    if (v && v->activeSelf() != (target != nullptr)) v->setActive(target != nullptr);
    if (!target) return;
    // Wrapping each hour keeps the float precise; at 90 degrees a second that is 900 whole turns,
    // so the heading does not jump.
    clock_ = std::fmod(clock_ + time().deltaTime, 3600.f);
    // With the defaults the lift runs from 5.4 to 6.6 m.
    const float lift = height + bob * std::sin(clock_ * 2.5f);
    object().setPose(target->position() + glm::vec3(0.f, lift, 0.f),
                     glm::angleAxis(glm::radians(spin * clock_), glm::vec3(0.f, 1.f, 0.f)));
}
