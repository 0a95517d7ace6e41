#include "play/PlayTypes.h"

#include "platform/registry/Registry.h"

void registerPlayTypes(sk::Registry& registry) {
    (void)registry;
}
