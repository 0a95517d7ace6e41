#pragma once
// The seven-day reward calendar of the menu: one reward a day, claimed in order. Days 1 to 6
// pay cash, day 7 gives the garage's seventh car. What has been claimed lives in three saved
// keys (the last claimed day, the time of that claim and the testing offset), each with "_" and
// the instance number appended when that number is not 0. The rules of which day opens when are
// the calendar package's (platform/calendar); this component keeps the state, pays the claim
// and tells the windows showing it.
#include "platform/calendar/CalendarRules.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

#include <optional>
#include <string>
#include <vector>

// One day of a reward calendar.
struct Reward {
    std::string unit;   // what is given: "cash", "the Legend"
    int amount = 0;     // how much; 0 for a prize that has no number (the day-7 car)
    std::string sprite; // its picture, a named interface sprite

    static void describe(sk::Describe<Reward>& d);
};

class RewardCalendar;

// A window that shows a calendar: the calendar tells every window showing it when to redraw and
// which day's prize to show (the windows include this header, not the other way round).
class RewardCalendarView {
public:
    virtual RewardCalendar* calendarShown() const = 0;
    virtual void refreshView() = 0;
    virtual void showReward(int day) = 0;

protected:
    ~RewardCalendarView() = default;
};

class RewardCalendar : public sk::Component {
public:
    static sk::Ref<RewardCalendar> instance;

    std::vector<Reward> rewards; // day d is entry d - 1
    int availableDay = 0;        // the day that can be claimed now, 0 for none
    int lastClaimedDay = 0;      // 0 before the first claim of a cycle
    int instanceNumber = 0;      // tells several calendars apart in the saved keys
    bool resetOnMiss = true;     // missing a whole day starts the cycle again at day 1
    bool keepOpen = true;        // the window stays open when the reward popup is closed
    int debugTime = 0;           // testing offset of the calendar's clock, in whole hours

    // Pays the available day, in the order players and analytics rely on (see the .cpp).
    void Claim();
    // The availability check, then every window showing this calendar.
    void Refresh();
    // The availability check alone: which day is open now, from the saved keys.
    void CheckAvailability();

    // The calendar's clock: the device clock plus the testing offset.
    sk::calendar::TimePoint now() const;
    // The time of the last claim, when there is one that reads.
    std::optional<sk::calendar::TimePoint> lastClaimTime() const { return lastClaim_; }
    // The saved keys of this calendar ("LastReward", or "LastReward_2" for instance 2).
    std::string key(const char* name) const;

    void onCreate() override;

    static void describe(sk::Describe<RewardCalendar>& d);

private:
    void pay(int day);
    std::optional<sk::calendar::TimePoint> lastClaim_;
    std::string reportedTime_; // the unreadable saved time already logged, so it is logged once
    int reportedDay_ = 0;      // the out-of-range saved day already logged
};
