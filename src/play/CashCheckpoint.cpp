/*
 * Two paths run here: each frame the sign is turned through a remembered facing, and the player's
 * trigger entry pays into the prefs, then hides chk until the delayed ReEnable.
 */
#include "play/CashCheckpoint.h"

#include "base/Cash.h"
#include "gameplay/GameManager.h"
#include "base/OptionalServices.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/registry/Registry.h"

void faceThePlayer(sk::SceneObject& self, Facing& last) {
    GameManager* gm = GameManager::instance.get();
    sk::SceneObject* player = gm ? gm->CurrentPlayer.get() : nullptr;
    if (!player) return;
    const glm::vec3 target = player->position();
    const glm::vec3 at = self.position();
    if (last.known && last.player == player && last.target == target && last.self == at && last.rotation == self.rotation()) return;
    const float d = glm::distance(target, at);
    if (d > 10.f && d < 60.f) self.lookAt(target);
    // The rotation is read after lookAt, since the one from before a turn would fail the next
    // comparison. It is stored out of range too, so a still pair is skipped there as well.
    last = Facing{player, target, at, self.rotation(), true};
}

void CashCheckpoint::describe(sk::Describe<CashCheckpoint>& d) {
    d.field("chk", &CashCheckpoint::chk).method("ReEnable", &CashCheckpoint::ReEnable);
}

void CashCheckpoint::onUpdate() { faceThePlayer(object(), facing_); }

void CashCheckpoint::onTriggerEnter(sk::Collider& other) {
    if (other.tag() != "Player") return;
    OptionalServices::effectSound(runtime(), "checkpoint");
    addCash(runtime().prefs(), kCash);
    // The cash is already paid by now; without a GameManager only this call is skipped.
    if (GameManager* gm = GameManager::instance.get()) gm->showSavedCash();
    if (auto* o = chk.get()) o->setActive(false);
    invoke("ReEnable", kHiddenSeconds);
}

void CashCheckpoint::ReEnable() {
    if (auto* o = chk.get()) o->setActive(true);
}
