/*
 * Redraws the map's marks late in each frame from the world positions of the car, the guide's
 * target and the briefing zones. `onLateUpdate` first settles whether a panel covers the map; if
 * so it stops there, and the guide fields keep their last values. Otherwise each mark is shown or
 * hidden, then placed through `toMap`, with `place` clamping it to the map's edge so that far
 * objects still show at the border.
 */
#include "play/MiniMap.h"

#include "platform/core/Runtime.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "play/EventTarget.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

void MiniMap::describe(sk::Describe<MiniMap>& d) {
    d.field("worldCentre", &MiniMap::worldCentre)
        .field("worldSize", &MiniMap::worldSize)
        .field("carMark", &MiniMap::carMark)
        .field("targetMark", &MiniMap::targetMark)
        .field("zones", &MiniMap::zones)
        .field("zoneMarks", &MiniMap::zoneMarks)
        .field("coveredBy", &MiniMap::coveredBy)
        .field("covered", &MiniMap::covered)
        .field("guideTarget", &MiniMap::guideTarget)
        .field("guideIsZone", &MiniMap::guideIsZone)
        .field("highlightedZone", &MiniMap::highlightedZone);
}

namespace {

// Compares the object's own flag, not its state in the hierarchy, so a mark under an inactive
// parent is not set again each frame.
void show(sk::SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

// Puts a mark at a map point, inside the map's frame.
void place(sk::SceneObject* mark, glm::vec2 at, glm::vec2 half) {
    if (!mark) return;
    if (auto* rt = mark->getComponent<sk::RectTransform>()) rt->anchoredPosition = glm::clamp(at, -half, half);
}

} // namespace

// Scales the offset from worldCentre to the map's size: with the default 2400 by 1400 world and a
// 240 by 140 map, x = 600, z = -350 lands at (60, -35). The floor of 1 on the span prevents a
// division by zero, and without a RectTransform each point maps to the centre.
glm::vec2 MiniMap::toMap(const glm::vec3& world) const {
    const auto* rect = object().getComponent<sk::RectTransform>();
    const glm::vec2 size = rect ? rect->sizeDelta : glm::vec2(0.f);
    const glm::vec2 span{std::max(worldSize.x, 1.f), std::max(worldSize.y, 1.f)};
    return {(world.x - worldCentre.x) / span.x * size.x, (world.z - worldCentre.y) / span.y * size.y};
}

// Acts only on a change. Uncovering switches on each child, marks included, so the rest of the
// same `onLateUpdate` has to run to hide the marks with nothing to show.
void MiniMap::standAside(bool aside) {
    if (aside == covered) return;
    covered = aside;
    if (auto* image = object().getComponent<sk::Image>()) image->setEnabled(!aside);
    for (const auto& child : object().children()) show(child.get(), !aside);
}

void MiniMap::onLateUpdate() {
    standAside(std::any_of(coveredBy.begin(), coveredBy.end(), [](const sk::Ref<sk::SceneObject>& p) {
        const sk::SceneObject* o = p.get();
        return o && o->activeInHierarchy();
    }));
    if (covered) return;
    const auto* rect = object().getComponent<sk::RectTransform>();
    const glm::vec2 half = rect ? rect->sizeDelta * 0.5f : glm::vec2(0.f);

    sk::CarController* car = sk::VehicleSceneManager::player();
    sk::SceneObject* carObject = car && car->object().activeInHierarchy() ? &car->object() : nullptr;
    show(carMark.get(), carObject != nullptr);
    if (carObject) {
        place(carMark.get(), toMap(carObject->position()), half);
        // The mark points up for north (+z); it turns clockwise as the car turns east.
        const glm::vec3 f = carObject->forward();
        // With x first, atan2 gives 0 facing +z and 90 degrees facing +x. The sign is flipped
        // below because a positive turn about z runs anticlockwise.
        const float yaw = std::atan2(f.x, f.z);
        if (sk::SceneObject* m = carMark.get()) m->setLocalRotation(glm::angleAxis(-yaw, glm::vec3(0.f, 0.f, 1.f)));
    }

    const EventTarget::Guide guide = EventTarget::guide(runtime());
    sk::SceneObject* target = guide.target;
    guideTarget = target ? sk::refTo(target) : sk::Ref<sk::SceneObject>{};
    guideIsZone = guide.isZone;
    show(targetMark.get(), target != nullptr);
    if (target) place(targetMark.get(), toMap(target->position()), half);

    // Stays -1 unless the guide leads to a zone within the paired part of the lists; entries past
    // the shorter list are ignored.
    highlightedZone = -1;
    const std::size_t n = std::min(zones.size(), zoneMarks.size());
    for (std::size_t i = 0; i < n; ++i) {
        sk::SceneObject* zone = zones[i].get();
        if (guide.isZone && zone == target) highlightedZone = static_cast<int>(i);
        const bool shown = zone && zone->activeInHierarchy();
        show(zoneMarks[i].get(), shown);
        if (shown) place(zoneMarks[i].get(), toMap(zone->position()), half);
    }
}
