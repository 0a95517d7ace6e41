#include "play/CashCheckpoint.h"

#include "base/Cash.h"
#include "gameplay/GameManager.h"
#include "base/OptionalServices.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/registry/Registry.h"

void faceThePlayer(sk::SceneObject& self) {
    GameManager* gm = GameManager::instance.get();
    sk::SceneObject* player = gm ? gm->CurrentPlayer.get() : nullptr;
    if (!player) return;
    const glm::vec3 target = player->position();
    const float d = glm::distance(target, self.position());
    if (d > 10.f && d < 60.f) self.lookAt(target);
}

void CashCheckpoint::describe(sk::Describe<CashCheckpoint>& d) {
    d.field("chk", &CashCheckpoint::chk).method("ReEnable", &CashCheckpoint::ReEnable);
}

void CashCheckpoint::onUpdate() { faceThePlayer(object()); }

void CashCheckpoint::onTriggerEnter(sk::Collider& other) {
    if (other.tag() != "Player") return;
    OptionalServices::effectSound(runtime(), "checkpoint");
    addCash(runtime().prefs(), kCash);
    if (GameManager* gm = GameManager::instance.get()) gm->showSavedCash();
    if (auto* o = chk.get()) o->setActive(false);
    invoke("ReEnable", kHiddenSeconds);
}

void CashCheckpoint::ReEnable() {
    if (auto* o = chk.get()) o->setActive(true);
}
