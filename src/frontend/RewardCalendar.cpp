#include "frontend/RewardCalendar.h"

#include "base/Analytics.h"
#include "frontend/Garage.h"
#include "frontend/SoundManager.h"
#include "base/Cash.h"
#include "base/SavedKeys.h"
#include "platform/calendar/RoundTripTime.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"

#include <algorithm>

sk::Ref<RewardCalendar> RewardCalendar::instance;

namespace {

constexpr int kCarDay = 7;        // the day whose prize is the garage's seventh car
// A saved testing offset is held within fifty years, so the clock it moves stays a clock.
constexpr int kMaxDebugHours = 50 * 366 * 24;

// Every window in the scene that shows `calendar`.
template <class F>
void forEachWindow(const RewardCalendar& calendar, F&& f) {
    sk::Scene* scene = calendar.object().scene();
    if (!scene) return;
    scene->forEachComponent([&](sk::Component& c) {
        if (auto* w = dynamic_cast<RewardCalendarView*>(&c); w && w->calendarShown() == &calendar) f(*w);
    });
}

} // namespace

void Reward::describe(sk::Describe<Reward>& d) {
    d.field("unit", &Reward::unit).field("amount", &Reward::amount).field("sprite", &Reward::sprite);
}

void RewardCalendar::describe(sk::Describe<RewardCalendar>& d) {
    d.staticField("instance", &RewardCalendar::instance)
        .field("rewards", &RewardCalendar::rewards)
        .field("availableDay", &RewardCalendar::availableDay)
        .field("lastClaimedDay", &RewardCalendar::lastClaimedDay)
        .field("instanceNumber", &RewardCalendar::instanceNumber)
        .field("resetOnMiss", &RewardCalendar::resetOnMiss)
        .field("keepOpen", &RewardCalendar::keepOpen)
        .field("debugTime", &RewardCalendar::debugTime)
        .method("Claim", &RewardCalendar::Claim)
        .method("Refresh", &RewardCalendar::Refresh);
}

std::string RewardCalendar::key(const char* name) const { return keys::calendar(name, instanceNumber); }

void RewardCalendar::onCreate() {
    instance = sk::refTo(this);
    // The testing offset of the last claim carries over, so a test clock stays where it was.
    auto& prefs = runtime().prefs();
    if (prefs.hasKey(key(keys::DebugTime))) debugTime = prefs.getInt(key(keys::DebugTime));
    // Runs after the offset is loaded, because now() adds debugTime to the clock.
    CheckAvailability();
}

sk::calendar::TimePoint RewardCalendar::now() const {
    // The offset is in hours: 24 puts the calendar one day ahead, -24 one day behind.
    return runtime().app().now() + std::chrono::hours(std::clamp(debugTime, -kMaxDebugHours, kMaxDebugHours));
}

void RewardCalendar::CheckAvailability() {
    auto& prefs = runtime().prefs();
    const int saved = prefs.getInt(key(keys::LastReward));
    // Within the calendar's own days, however many it has.
    const int dayCount = static_cast<int>(std::min<std::size_t>(rewards.size(), 1000));
    const int lastDay = std::clamp(saved, 0, dayCount);
    if (saved != lastDay && saved != reportedDay_) {
        reportedDay_ = saved;
        sk::Log::write("RewardCalendar: the saved last reward day " + std::to_string(saved) + " is outside 0 to " +
                       std::to_string(dayCount) + "; taken as " + std::to_string(lastDay));
    }
    const std::string text = prefs.getString(key(keys::LastRewardTime));
    lastClaim_.reset();
    if (!text.empty()) {
        lastClaim_ = sk::calendar::parseRoundTrip(text);
        if (!lastClaim_ && text != reportedTime_) {
            reportedTime_ = text;
            sk::Log::write("RewardCalendar: the saved last reward time '" + text +
                           "' is not a date and time the clock can hold; counted as no reward claimed yet");
        }
    }
    const auto days = sk::calendar::checkAvailability(lastDay, lastClaim_, now(), dayCount, resetOnMiss);
    availableDay = days.availableDay;
    lastClaimedDay = days.lastClaimedDay;
}

void RewardCalendar::Refresh() {
    CheckAvailability();
    forEachWindow(*this, [](RewardCalendarView& w) { w.refreshView(); });
}

// A claim: the purchase sound on every press; then, when a day is open, the popup, the saved
// day and time, the prize (cash, or the car on day 7), the analytics event, and the check that
// closes the day again.
void RewardCalendar::Claim() {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->sfxplay(sound->buy);
    if (availableDay == 0) {
        sk::Log::write("Error! The player is trying to claim the same reward twice.");
    } else if (availableDay > 0) {
        const int day = availableDay;
        forEachWindow(*this, [day](RewardCalendarView& w) { w.showReward(day); });
        auto& prefs = runtime().prefs();
        prefs.setInt(key(keys::LastReward), day);
        prefs.setString(key(keys::LastRewardTime), sk::calendar::formatRoundTrip(now()));
        prefs.setInt(key(keys::DebugTime), debugTime);
        const int claimed = prefs.getInt(key(keys::LastReward));
        pay(claimed);
        SendAnalyticsEvent(runtime(), AnalyticsName("DailyRewardClaim", claimed));
    }
    CheckAvailability();
}

void RewardCalendar::pay(int day) {
    Garage* garage = Garage::Instance.get();
    // Day 7 is settled here whatever its reward entry says; the amount in the list is not read.
    if (day == kCarDay) {
        if (garage) garage->Day7reward();
        else sk::Log::write("RewardCalendar: no garage in this scene to give the day-7 car");
        return;
    }
    if (day < 1 || day > static_cast<int>(rewards.size())) return;
    // Days count from 1 and the list from 0: day 3 pays the amount in rewards[2].
    const int amount = rewards[static_cast<std::size_t>(day - 1)].amount;
    if (amount < 0) {
        sk::Log::write("RewardCalendar: day " + std::to_string(day) + " pays a negative amount; nothing paid");
        return;
    }
    // The cash is added with or without a garage; here the garage matters just for its label,
    // which is set directly instead of through UpdateStats().
    const int cash = addCash(runtime().prefs(), amount);
    if (garage) sk::setText(garage->TotalCoins, std::to_string(cash));
}
