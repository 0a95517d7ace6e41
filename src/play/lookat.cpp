/*
 * Fills a level sign each time it is enabled and turns it towards the player on every update. The
 * text is not refreshed in between, so a level saved meanwhile shows at the next enable.
 */
#include "play/lookat.h"

#include "gameplay/ModeCatalogue.h"
#include "base/SavedKeys.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "play/CashCheckpoint.h"

#include <string>

void lookat::describe(sk::Describe<lookat>& d) {
    d.field("currentlevel", &lookat::currentlevel)
        .field("chk", &lookat::chk)
        .field("pk", &lookat::pk)
        .field("dif", &lookat::dif)
        .field("dest", &lookat::dest)
        .field("showKind", &lookat::showKind);
}

void lookat::onEnable() {
    // If several flags are set the first in this order wins; the kind below is chosen in the same
    // order and must stay so.
    const char* key = chk ? keys::CurrentCheckpointLevel
                      : pk ? keys::CurrentParkingLevel
                      : dif ? keys::CurrentDriftLevel
                      : dest ? keys::CurrentDestructionLevel
                             : nullptr;
    if (!key) return;
    const char* kind = chk ? "CHECKPOINTS" : pk ? "PARKING" : dif ? "DRIFT" : "DESTRUCTION";
    // The level that will be played: a damaged saved level shows clamped into 0..4, as it plays.
    const std::string level = "Level " + std::to_string(LevelIndex::read(runtime().prefs(), key) + 1);
    // Saved levels count from 0: a saved 2 with dif and showKind gives "DRIFT · Level 3".
    if (auto* t = currentlevel.get()) t->text = showKind ? std::string(kind) + " \xc2\xb7 " + level : level;
}

void lookat::onUpdate() { faceThePlayer(object(), facing_); }
