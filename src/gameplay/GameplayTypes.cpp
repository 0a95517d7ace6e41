/*
 * Passes the caller's registry to the level types' own registration, then adds the two gameplay
 * components by name.
 */
#include "gameplay/GameplayTypes.h"

#include "gameplay/AdPopEnabler.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelRecords.h"
#include "platform/registry/Registry.h"

void registerGameplayTypes(sk::Registry& registry) {
    registerLevelTypes(registry);
    registry.add<AdPopEnabler>("AdPopEnabler");
    registry.add<GameManager>("GameManager");
}
