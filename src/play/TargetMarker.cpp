/*
 * Once a frame, in the late update, the code asks EventTarget where the guide leads, stores that
 * answer in the public state fields, and then places two things: the component's own object over
 * the target and the arrow by the player's car. Standing down turns the local target into null, so
 * one path hides both visual and arrow whether there is no target or the car has arrived. The
 * arrow is handled before the early return, because it too must be hidden when there is nothing to
 * point at.
 */
#include "play/TargetMarker.h"

#include "platform/core/Runtime.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "play/EventTarget.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

void TargetMarker::describe(sk::Describe<TargetMarker>& d) {
    d.field("visual", &TargetMarker::visual)
        .field("height", &TargetMarker::height)
        .field("bob", &TargetMarker::bob)
        .field("spin", &TargetMarker::spin)
        .field("arrow", &TargetMarker::arrow)
        .field("arrowHeight", &TargetMarker::arrowHeight)
        .field("arrowAhead", &TargetMarker::arrowAhead)
        .field("arrowTilt", &TargetMarker::arrowTilt)
        .field("arrowHideWithin", &TargetMarker::arrowHideWithin)
        .field("zoneHideWithin", &TargetMarker::zoneHideWithin)
        .field("guideTarget", &TargetMarker::guideTarget)
        .field("guideIsZone", &TargetMarker::guideIsZone)
        .field("standingDown", &TargetMarker::standingDown)
        .field("guideDistance", &TargetMarker::guideDistance)
        .field("guideBearing", &TargetMarker::guideBearing)
        .field("arrowYaw", &TargetMarker::arrowYaw);
}

namespace {
// Accepts null, so an unset visual or arrow needs no check by the caller, and leaves an object
// alone when its switch is already right.
void show(sk::SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
} // namespace

void TargetMarker::onLateUpdate() {
    const EventTarget::Guide guide = EventTarget::guide(runtime());
    sk::SceneObject* target = guide.target;
    guideTarget = target ? sk::refTo(target) : sk::Ref<sk::SceneObject>{};
    guideIsZone = guide.isZone;
    // At the briefing zone it leads to, the car is there: its sign and briefing are in view.
    standingDown = false;
    if (target && guide.isZone)
        if (const sk::CarController* car = sk::VehicleSceneManager::player()) {
            const glm::vec3 d = target->position() - car->object().position();
            // Distance along the ground, so a height difference does not count. With
            // `zoneHideWithin` at 0 the test cannot pass and the marker never stands down.
            standingDown = std::hypot(d.x, d.z) < zoneHideWithin;
        }
    // Only the local pointer is cleared; `guideTarget` still names the zone while nothing is
    // drawn.
    if (standingDown) target = nullptr;
    show(visual.get(), target != nullptr);
    pointArrow(target);
    if (!target) return;
    // The wrap keeps the float small enough for fine time steps. At a spin of 90 it falls after
    // 324000 degrees, exactly 900 turns, so the heading does not jump.
    clock_ = std::fmod(clock_ + time().deltaTime, 3600.f);
    const float lift = height + bob * std::sin(clock_ * 2.5f);
    object().setPose(target->position() + glm::vec3(0.f, lift, 0.f),
                     glm::angleAxis(glm::radians(spin * clock_), glm::vec3(0.f, 1.f, 0.f)));
}

// Without a target or a car only the distance is reset; `guideBearing` and `arrowYaw` keep their
// last values.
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
    // atan2 gives -180 to 180 degrees; adding a full turn before the remainder makes -90 (west)
    // 270 and leaves 90 at 90.
    guideBearing = std::fmod(glm::degrees(yaw) + 360.f, 360.f);
    sk::SceneObject* a = arrow.get();
    show(a, guideDistance > arrowHideWithin);
    if (!a || guideDistance <= arrowHideWithin) return;
    glm::vec3 heading = car->object().forward();
    heading.y = 0.f;
    const float along = glm::length(heading);
    // A car standing on its nose or tail has almost no heading along the ground, and dividing by
    // that length would blow up, so north is used instead.
    heading = along > 1e-4f ? heading / along : glm::vec3(0.f, 0.f, 1.f);
    // The face's normal leans from straight up towards the view behind the car; the arrow runs
    // in that face over the ground direction to the target.
    const glm::vec3 up(0.f, 1.f, 0.f);
    const glm::vec3 toView = -heading;
    // The limit of 80 keeps the tangent below finite; it grows without bound towards 90.
    const float lean = glm::radians(std::clamp(arrowTilt, 0.f, 80.f));
    const glm::vec3 normal = std::cos(lean) * up + std::sin(lean) * toView;
    const glm::vec3 ground(std::sin(yaw), 0.f, std::cos(yaw));
    // The ground direction is raised or lowered until it is perpendicular to `normal`. With a lean
    // of 45 degrees and the target straight ahead the dot product is -1, so the arrow climbs at 45
    // degrees; with the target behind, it dips by as much.
    const glm::vec3 along3 = glm::normalize(ground - std::tan(lean) * glm::dot(ground, toView) * up);
    const glm::vec3 right = glm::normalize(glm::cross(normal, along3));
    // The three axes are perpendicular, of unit length and right-handed, as quat_cast needs for a
    // pure rotation.
    const glm::vec3 face = glm::cross(along3, right);
    a->setPose(from + heading * arrowAhead + glm::vec3(0.f, arrowHeight, 0.f),
               glm::quat_cast(glm::mat3(right, face, along3)));
    const glm::vec3 forward = a->forward();
    arrowYaw = std::fmod(glm::degrees(std::atan2(forward.x, forward.z)) + 360.f, 360.f);
}
