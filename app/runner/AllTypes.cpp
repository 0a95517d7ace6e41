/*
 * Fills one registry with the engine's classes first, then the game's, and hands it out as const
 * so that its holders share it without adding to it.
 */
#include "AllTypes.h"

#include "ads/AdsTypes.h"
#include "frontend/FrontendTypes.h"
#include "gameplay/GameplayTypes.h"
#include "platform/registry/EngineTypes.h"
#include "platform/registry/Registry.h"
#include "play/PlayTypes.h"

void registerAllTypes(sk::Registry& r) {
    sk::registerEngineTypes(r);
    registerGameplayTypes(r);
    registerPlayTypes(r);
    registerFrontendTypes(r);
    registerAdsTypes(r);
}

std::shared_ptr<const sk::Registry> buildGameRegistry() {
    auto r = std::make_shared<sk::Registry>();
    registerAllTypes(*r);
    return r;
}
