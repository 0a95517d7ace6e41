#include "play/EventTarget.h"

#include "gameplay/GameManager.h"
#include "gameplay/ModeCatalogue.h"
#include "base/SavedKeys.h"
#include "gameplay/checkpointhandler.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <glm/glm.hpp>

sk::SceneObject* EventTarget::next(sk::Runtime& rt) {
    if (rt.prefs().getString(keys::Mode) == ModeCatalogue::None) return nullptr;
    checkpointhandler* set = checkpointhandler::instance.get();
    if (!set || !set->isActiveAndEnabled()) return nullptr;
    for (const auto& c : set->checkpoints)
        if (sk::SceneObject* o = c.get(); o && o->activeInHierarchy()) return o;
    if (sk::SceneObject* d = set->DestObj.get(); d && d->activeInHierarchy()) return d;
    return nullptr;
}

namespace {

// The briefing zone nearest the player's car, among the shown ones.
sk::SceneObject* nearestZone(const GameManager& gm) {
    const sk::CarController* car = sk::VehicleSceneManager::player();
    if (!car) return nullptr;
    const glm::vec3 from = car->object().position();
    sk::SceneObject* best = nullptr;
    float bestDistance = 0.f;
    for (const ModeInfo& kind : ModeCatalogue::kinds) {
        sk::SceneObject* zone = gm.briefingZone(kind);
        if (!zone) continue;
        const glm::vec3 d = zone->position() - from;
        const float distance = d.x * d.x + d.z * d.z;
        if (!best || distance < bestDistance) {
            best = zone;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

EventTarget::Guide EventTarget::guide(sk::Runtime& rt) {
    if (sk::SceneObject* objective = next(rt)) return {objective, false};
    const GameManager* gm = GameManager::instance.get();
    if (!gm) return {};
    if (const ModeInfo* chosen = ModeCatalogue::find(gm->chosenMode))
        if (sk::SceneObject* zone = gm->briefingZone(*chosen)) return {zone, true};
    if (sk::SceneObject* zone = nearestZone(*gm)) return {zone, true};
    return {};
}
