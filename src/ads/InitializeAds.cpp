/*
 * Starts the shared ad controller's initialization at creation, if Instance yields one.
 */
#include "ads/InitializeAds.h"

#include "ads/AdsController.h"
#include "platform/registry/Registry.h"

void InitializeAds::onCreate() {
    if (AdsController* ads = AdsController::Instance(runtime())) ads->Initialize();
}
