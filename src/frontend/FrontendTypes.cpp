#include "frontend/FrontendTypes.h"

#include "frontend/AppAnalyticsHandler.h"
#include "frontend/AudioManager.h"
#include "frontend/Garage.h"
#include "frontend/MenuScreen.h"
#include "frontend/MenuScreensController.h"
#include "frontend/SoundManager.h"
#include "platform/registry/Registry.h"

void registerFrontendTypes(sk::Registry& registry) {
    registerScreenTypeNames();
    sk::codec::setEnumNames(typeid(AudioGroups), {"Music", "SFX", "btnVol"});
    registry.add<AppAnalyticsHandler>("AppAnalyticsHandler");
    registry.add<SoundManager>("SoundManager");
    registry.add<MenuScreen>("MenuScreen");
    registry.add<MenuScreensController>("MenuScreensController");
    registry.addRecord<Vehicles>("Vehicles");
    registry.add<Garage>("Garage");
    registry.addRecord<AudioSetting>("AudioSetting");
    registry.add<AudioManager>("AudioManager");
}
