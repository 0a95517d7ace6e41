#include "play/TargetMarker.h"

#include "platform/core/Runtime.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "play/EventTarget.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

void TargetMarker::describe(sk::Describe<TargetMarker>& d) {
    d.field("visual", &TargetMarker::visual)
        .field("height", &TargetMarker::height)
        .field("bob", &TargetMarker::bob)
        .field("spin", &TargetMarker::spin)
        .field("arrow", &TargetMarker::arrow)
        .field("arrowHeight", &TargetMarker::arrowHeight)
        .field("arrowHideWithin", &TargetMarker::arrowHideWithin)
        .field("guideTarget", &TargetMarker::guideTarget)
        .field("guideIsZone", &TargetMarker::guideIsZone)
        .field("guideDistance", &TargetMarker::guideDistance)
        .field("guideBearing", &TargetMarker::guideBearing)
        .field("arrowYaw", &TargetMarker::arrowYaw);
}

namespace {
void show(sk::SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
} // namespace

void TargetMarker::onLateUpdate() {
    const EventTarget::Guide guide = EventTarget::guide(runtime());
    sk::SceneObject* target = guide.target;
    guideTarget = target ? sk::refTo(target) : sk::Ref<sk::SceneObject>{};
    guideIsZone = guide.isZone;
    show(visual.get(), target != nullptr);
    pointArrow(target);
    if (!target) return;
    clock_ = std::fmod(clock_ + time().deltaTime, 3600.f);
    const float lift = height + bob * std::sin(clock_ * 2.5f);
    object().setPose(target->position() + glm::vec3(0.f, lift, 0.f),
                     glm::angleAxis(glm::radians(spin * clock_), glm::vec3(0.f, 1.f, 0.f)));
}

void TargetMarker::pointArrow(const sk::SceneObject* target) {
    const sk::CarController* car = sk::VehicleSceneManager::player();
    if (!target || !car) {
        show(arrow.get(), false);
        guideDistance = 0.f;
        return;
    }
    const glm::vec3 from = car->object().position();
    const glm::vec3 d = target->position() - from;
    guideDistance = std::hypot(d.x, d.z);
    const float yaw = std::atan2(d.x, d.z); // 0 north, clockwise seen from above
    guideBearing = std::fmod(glm::degrees(yaw) + 360.f, 360.f);
    sk::SceneObject* a = arrow.get();
    show(a, guideDistance > arrowHideWithin);
    if (!a || guideDistance <= arrowHideWithin) return;
    a->setPose(from + glm::vec3(0.f, arrowHeight, 0.f), glm::angleAxis(yaw, glm::vec3(0.f, 1.f, 0.f)));
    const glm::vec3 forward = a->forward();
    arrowYaw = std::fmod(glm::degrees(std::atan2(forward.x, forward.z)) + 360.f, 360.f);
}
