/*
 * Picks the one scene object the player should be led to, working it out afresh on each call and
 * keeping no state. `next` reads the saved mode and searches the current checkpoint set; `guide`
 * asks it first and falls back to a briefing zone, the chosen event's before the nearest. A null
 * target means there is nowhere to lead, so callers must test it.
 */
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

#include <string>

sk::SceneObject* EventTarget::next(sk::Runtime& rt) {
    const std::string mode = rt.prefs().getString(keys::Mode);
    if (mode == ModeCatalogue::None) return nullptr;
    checkpointhandler* set = checkpointhandler::instance.get();
    if (!set || !set->isActiveAndEnabled()) return nullptr;
    // A kind that does not count its chain (destruction) keeps only a reset point there, at the
    // start: the objective is its destructible set.
    const ModeInfo* kind = ModeCatalogue::find(mode);
    // A mode without a catalogue entry is searched like a chain mode. The first active checkpoint
    // in list order wins; with none active the search falls through to DestObj.
    if (!kind || kind->chain != ChainGoal::None)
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
    for (sk::SceneObject* zone : gm.briefingZones()) {
        if (!zone) continue;
        const glm::vec3 d = zone->position() - from;
        // Height is left out and the distance stays squared, since only the order matters: offsets
        // of 3 and 4 compare as 25, not 5. On a tie the earlier zone is kept.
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
