#include "frontend/FrontendTypes.h"

#include "frontend/AppAnalyticsHandler.h"
#include "platform/registry/Registry.h"

void registerFrontendTypes(sk::Registry& registry) {
    registry.add<AppAnalyticsHandler>("AppAnalyticsHandler");
}
