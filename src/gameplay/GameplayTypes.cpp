#include "gameplay/GameplayTypes.h"

#include "gameplay/LevelRecords.h"
#include "platform/registry/Registry.h"

void registerGameplayTypes(sk::Registry& registry) {
    registerLevelTypes(registry);
}
