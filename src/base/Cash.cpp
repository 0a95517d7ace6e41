/*
 * Adds to the saved balance in double, which holds every int exactly, and clamps before going back
 * to int.
 */
#include "base/Cash.h"

#include "base/SavedKeys.h"
#include "platform/prefs/PreferenceStore.h"

#include <algorithm>
#include <climits>
#include <cmath>

int cashPlus(int balance, double amount) {
    if (std::isnan(amount)) return balance;
    const double sum = static_cast<double>(balance) + std::trunc(amount);
    // 2147483600 plus 100.9 sums to 2147483700 and is held at 2147483647.
    return static_cast<int>(std::clamp(sum, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int addCash(sk::PreferenceStore& prefs, double amount) {
    const int cash = cashPlus(prefs.getInt(keys::Cash), amount);
    prefs.setInt(keys::Cash, cash);
    return cash;
}
