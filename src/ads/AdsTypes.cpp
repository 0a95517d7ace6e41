#include "ads/AdsTypes.h"

#include "platform/registry/Registry.h"

void registerAdsTypes(sk::Registry& registry) {
    (void)registry;
}
