/*
 * Tells the registry which frontend types content can name and which live objects answer for the
 * game's service interfaces. Components, plain records and service lookups are registered in one
 * pass.
 */
#include "frontend/FrontendTypes.h"

#include "frontend/AppAnalyticsHandler.h"
#include "frontend/AudioManager.h"
#include "frontend/ChallengeCard.h"
#include "frontend/DailyRewardTile.h"
#include "frontend/ExitPanel.h"
#include "frontend/Garage.h"
#include "frontend/LogsManager.h"
#include "frontend/MenuScreen.h"
#include "frontend/MenuScreensController.h"
#include "frontend/OfferPanel.h"
#include "frontend/RewardCalendar.h"
#include "frontend/RewardCalendarWindow.h"
#include "frontend/SoundManager.h"
#include "frontend/TimedRewardHook.h"
#include "frontend/TimedRewards.h"
#include "platform/registry/Registry.h"

void registerFrontendTypes(sk::Registry& registry) {
    registry.add<AppAnalyticsHandler>("AppAnalyticsHandler");
    registry.add<SoundManager>("SoundManager");
    // The lookup reads Instance at the time of each call, not at registration, so it can be
    // registered before a SoundManager exists and gives null until then.
    registry.provideService<SoundService>([](sk::Runtime&) -> SoundService* { return SoundManager::Instance.get(); });
    registry.provideService<AppEventSink>(
        [](sk::Runtime&) -> AppEventSink* { return AppAnalyticsHandler::instance.get(); });
    registry.add<MenuScreen>("MenuScreen");
    registry.add<MenuScreensController>("MenuScreensController");
    registry.add<ChallengeCard>("ChallengeCard");
    // Records are plain structs held inside components: Vehicles in Garage, AudioSetting in
    // AudioManager.
    registry.addRecord<Vehicles>("Vehicles");
    registry.add<Garage>("Garage");
    // Callers get the garage only through the Showroom interface, and null while there is none.
    registry.provideService<Showroom>([](sk::Runtime&) -> Showroom* { return Garage::Instance.get(); });
    registry.addRecord<AudioSetting>("AudioSetting");
    registry.add<AudioManager>("AudioManager");
    registry.add<OfferPanel>("OfferPanel");
    registry.add<ExitPanel>("ExitPanel");
    // The registered name leaves out the C++ namespace.
    registry.add<VorlanPkg::LogsManager>("LogsManager");
    // The reward calendar and the timed reward.
    registry.addRecord<Reward>("Reward");
    registry.add<RewardCalendar>("RewardCalendar");
    registry.add<DailyRewardTile>("DailyRewardTile");
    registry.add<RewardCalendarWindow>("RewardCalendarWindow");
    registry.add<TimedRewards>("TimedRewards");
    registry.add<TimedRewardHook>("TimedRewardHook");
}
