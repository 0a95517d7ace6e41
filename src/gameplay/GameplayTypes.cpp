/*
 * Hands one registry first to registerLevelTypes() and then adds three components itself; content
 * refers to them by these strings, so they must stay stable.
 */
#include "gameplay/GameplayTypes.h"

#include "gameplay/GameManager.h"
#include "gameplay/HideAfter.h"
#include "gameplay/LevelRecords.h"
#include "platform/registry/Registry.h"
#include "play/Player.h"

void registerGameplayTypes(sk::Registry& registry) {
    registerLevelTypes(registry);
    registry.add<GameManager>("GameManager");
    registry.add<HideAfter>("HideAfter");
    registry.add<Player>("Player");
}
