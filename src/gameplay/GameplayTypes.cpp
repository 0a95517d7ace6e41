#include "gameplay/GameplayTypes.h"

#include "platform/registry/Registry.h"

void registerGameplayTypes(sk::Registry& registry) {
    (void)registry;
}
