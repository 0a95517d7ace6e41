#include "frontend/FrontendTypes.h"

#include "platform/registry/Registry.h"

void registerFrontendTypes(sk::Registry& registry) {
    (void)registry;
}
