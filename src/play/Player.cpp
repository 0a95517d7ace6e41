/*
 * Turns the trigger zones the player drives into game events, chosen by the zone's tag. Boost
 * zones need only the car's body and are handled first; the others go through the GameManager and
 * do nothing without one. Briefing and video zones store their pose as the spawn point, while
 * checkpoints, parking spots and reset zones store theirs as the reset point. Leaving a zone
 * matters only for briefings.
 */
#include "play/Player.h"

#include "gameplay/GameManager.h"
#include "gameplay/ModeCatalogue.h"
#include "base/OptionalServices.h"
#include "base/SavedKeys.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"

#include <string>

sk::Ref<Player> Player::instance;

void Player::describe(sk::Describe<Player>& d) {
    d.staticField("instance", &Player::instance).field("brakeemission", &Player::brakeemission);
}

namespace {

// Copies the pose instead of keeping the zone, so the stored point holds after the zone is
// switched off. Does nothing if the marker object is missing.
void copyPose(const sk::Ref<sk::SceneObject>& into, const sk::SceneObject& zone) {
    if (auto* o = into.get()) o->setPose(zone.position(), zone.rotation());
}

void checkpointSound(sk::Runtime& runtime) { OptionalServices::effectSound(runtime, "checkpoint"); }

} // namespace

void Player::onCreate() {
    instance = sk::refTo(this);
    rb = object().getRef<sk::Rigidbody>();
}

void Player::onTriggerEnter(sk::Collider& other) {
    sk::SceneObject& zone = other.object();
    const std::string& tag = zone.tag;
    GameManager* gm = GameManager::instance.get();
    auto& prefs = runtime().prefs();

    if (tag == "AddForce") {
        startSequence(AddingForce());
        return;
    }
    if (tag == "AddForceDouble") {
        startSequence(AddForceDouble());
        return;
    }
    // Every other zone talks to the gameplay controller.
    if (!gm) return;

    if (const ModeInfo* kind = ModeCatalogue::byBriefingTag(tag)) {
        // A briefing zone of one of the four event kinds.
        if (!kind->soundAfterBriefing) checkpointSound(runtime());
        // The sound plays exactly once, before or after this call depending on the mode's
        // soundAfterBriefing.
        gm->showBriefing(*kind, true);
        copyPose(gm->PlayerSpawnPos, zone);
        if (kind->soundAfterBriefing) checkpointSound(runtime());
    } else if (tag == "watchvideo") {
        checkpointSound(runtime());
        gm->WatchvideoInfo(true);
        copyPose(gm->PlayerSpawnPos, zone);
    } else if (tag == "chk") {
        // Counted once: the zone goes away as the car passes it.
        checkpointSound(runtime());
        zone.setActive(false);
        gm->event.currnetchk += 1;
        copyPose(gm->ResetPosition, zone);
        // Called last, so the raised count and the new reset pose are already in place when it
        // runs.
        gm->checkpointinfo();
    } else if (tag == "parking") {
        checkpointSound(runtime());
        zone.setActive(false);
        gm->event.currnetchk += 1;
        // The car stops dead on the spot.
        if (auto* body = rb.get()) body->isKinematic = true;
        copyPose(gm->ResetPosition, zone);
        gm->checkpointinfo();
    } else if (tag == "AirPortCutscene") {
        // Plays once per saved profile: only the key's presence is tested, not its value. It is
        // written before the cutscene starts, so an interrupted one still counts as seen.
        if (prefs.hasKey(keys::AirPortCutscene)) return;
        prefs.setInt(keys::AirPortCutscene, 1);
        zone.setActive(false);
        gm->startcutscene();
        checkpointSound(runtime());
    } else if (tag == "OffRoadCutscene") {
        if (prefs.hasKey(keys::OffRoadCutscene)) return;
        prefs.setInt(keys::OffRoadCutscene, 1);
        zone.setActive(false);
        gm->Ostartcutscene();
        checkpointSound(runtime());
    } else if (tag == "reset") {
        // Only moves the reset point, with no sound or count, and the zone stays on so it can be
        // crossed again.
        copyPose(gm->ResetPosition, zone);
    }
}

// Hides the briefing shown on entry; the spawn pose stored then is kept.
void Player::onTriggerExit(sk::Collider& other) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    if (const ModeInfo* kind = ModeCatalogue::byBriefingTag(other.object().tag)) gm->showBriefing(*kind, false);
}

// The factor scales the current velocity, so a car at 20 leaves at 24 here and at 30 with the
// double boost; a standing car gains nothing.
sk::Sequence Player::AddingForce() { return boost(1.2f); }
sk::Sequence Player::AddForceDouble() { return boost(1.5f); }

sk::Sequence Player::boost(float factor) {
    // One push on entry; the drag keeps the car from running away, then eases off.
    if (auto* body = rb.get()) {
        body->velocity *= factor;
        body->drag = 0.5f;
    }
    co_await sk::wait(1.5f);
    // The body is looked up again because it may have gone during the 1.5 second wait. Drag ends
    // at 0.05 whatever it was before the boost.
    if (auto* body = rb.get()) body->drag = 0.05f;
}
