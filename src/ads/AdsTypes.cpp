#include "ads/AdsTypes.h"

#include "ads/AdPopEnabler.h"
#include "platform/registry/Registry.h"

void registerAdsTypes(sk::Registry& registry) {
    registry.add<AdPopEnabler>("AdPopEnabler");
}
