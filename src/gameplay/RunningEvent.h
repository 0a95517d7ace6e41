#pragma once
// The challenge event being played: its countdown, its target (the kind and level, the
// checkpoints passed, the destruction points) and its payout (the reward
// and the count-up shown on the complete panel). Plain state and rules, no scene objects: the
// gameplay controller owns one, shows what it says and registers its fields under their own
// names, so scenarios read `GameManager.timeRemaining` as before.
#include "gameplay/ModeCatalogue.h"

#include <string>

class RunningEvent {
public:
    // --- timer ---
    bool timerIsRunning = false;
    float timeRemaining = 10.f;

    void startTimer(float maxtime, bool isstart);
    enum class Tick {
        Idle,     // no countdown runs
        Counting, // time was taken off; show the new figure
        RanOut,   // the time is up (once: the countdown stops here)
    };
    Tick tick(float deltaTime);
    // The countdown text for `timeToDisplay` seconds left (one second ahead, thousandths
    // rounded down): 59.25 -> "01:00:250".
    static std::string countdownText(float timeToDisplay);

    // --- target ---
    std::string mode;     // kind being played; empty until the first event starts
    int currentLevel = 0;
    int currnetchk = 0;   // checkpoints or spots passed in this event
    float points = 0.f;   // destruction points
    bool isfail = false;
    bool Iscomplete = false;

    enum class ChainStep { Nothing, Arm, Complete };
    // What passing `currnetchk` checkpoints means for a chain counted as `goal`: arm the next
    // one, complete the event, or nothing. `target` is the record's count, `chainLength` the
    // course set's.
    ChainStep chainStep(ChainGoal goal, float target, int chainLength) const;

    // --- payout ---
    float Totalreward = 0.f; // reward of the running level
    int currentcoins = 0;    // the payout count-up, in whole cash like the saved balance
    int totalcash = 0;

    // A new payout from the balance before it; it may be doubled once.
    void beginPayout(int savedCash);
    // The count-up has still to reach the whole reward.
    bool stillCounting() const { return currentcoins < wholeReward(); }
    // One step of the count-up, against the balance saved already.
    void countUpStep(int savedCash);
    // Claims the payout's one doubling; false when it was doubled already.
    bool claimDoubling();
    // Adds the doubled reward to the shown figures, once the balance holds it.
    void showDoubled(int savedCash);
    // The reward as whole cash (its whole part, never below zero).
    int wholeReward() const;
    bool countingUp() const { return countingUp_; }
    void setCountingUp(bool on) { countingUp_ = on; }

private:
    // The shown total never passes the saved balance, so the count-up ends on the real cash
    // whatever the reward's step size.
    void holdTotalTo(int savedCash);
    bool rewardDoubled_ = false;
    bool countingUp_ = false;
};
