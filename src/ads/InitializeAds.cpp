#include "ads/InitializeAds.h"

#include "ads/AdsController.h"

void InitializeAds::onCreate() {
    if (AdsController* ads = AdsController::Instance(runtime())) ads->Initialize();
}
