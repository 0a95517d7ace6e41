#pragma once
// The player's money under "Cash". Every payment into it (event rewards, the doubled reward, free
// cash, drift and jump bonuses, pickups, daily rewards) goes through addCash.
namespace sk {
class PreferenceStore;
}

// The balance after adding the whole part of `amount` (truncated toward zero), held within the
// saved integer's range, so a balance near the top or a huge amount never wraps round. A NaN
// amount leaves the balance as it is.
int cashPlus(int balance, double amount);

// Reads "Cash", adds `amount` as above and writes the sum back (a NaN amount writes the balance
// unchanged). Returns the new balance.
int addCash(sk::PreferenceStore& prefs, double amount);
