/*
 * Fills the global type registry with the engine's types first, then gameplay, play, frontend and
 * ads, unless it already holds something.
 */
#include "AllTypes.h"

#include "ads/AdsTypes.h"
#include "frontend/FrontendTypes.h"
#include "gameplay/GameplayTypes.h"
#include "platform/registry/EngineTypes.h"
#include "platform/registry/Registry.h"
#include "play/PlayTypes.h"

void registerAllTypes() {
    auto& r = sk::Registry::global();
    if (!r.empty()) return;
    sk::registerEngineTypes(r);
    registerGameplayTypes(r);
    registerPlayTypes(r);
    registerFrontendTypes(r);
    registerAdsTypes(r);
}
