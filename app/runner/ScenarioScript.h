#pragma once
// The scenario language's words: splitting a line, numbers, times, REFs, and the limits of a
// step. Nothing here runs the game.
#include "platform/registry/Value.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace scenario {

// A script error: the run stops with exit code 2.
struct ScriptError {
    std::string reason;
};

struct Line {
    int number = 0;
    std::vector<std::string> args;
    std::vector<bool> quoted;
};

// Splits a line at spaces; "double quotes" hold text with spaces (\" and \\ inside them), also
// inside a word (log:"two words"). A word that is one quoted text is marked as quoted.
bool tokenize(const std::string& text, Line& line, std::string& error);

bool parseDouble(const std::string& s, double& out); // finite, an optional leading +
bool parseLong(const std::string& s, long long& out);
// Whether a value reads as a number (numbers, booleans, and texts that hold one).
bool numberOf(const sk::Value& v, double& out);
// A value as the timeline shows it: texts in quotes.
std::string shown(const sk::Value& v);

// The device clock a scenario may set: from 1970 through 2200 (seconds since 1970, UTC).
inline constexpr long long kClockLast = 7289654400LL; // 2201-01-01T00:00:00Z
inline bool clockInRange(long long secs) { return secs >= 0 && secs < kClockLast; }
// YYYY-MM-DD[THH:MM[:SS[.fff]]][Z|+HH:MM|-HH:MM]; no offset means UTC.
bool parseIso(const std::string& s, std::chrono::system_clock::time_point& out);
long long secondsOf(std::chrono::system_clock::time_point t);

// Limits of one advance or frames command: a day of game time and ten million frames.
inline constexpr double kMaxAdvanceSeconds = 86400.0;
inline constexpr long long kMaxFrames = 10000000;
inline constexpr double kMinTimeScale = 0.001;

// One step of a REF after its class: ".field" or "[index]".
struct Step {
    bool index = false;
    std::string name;
    std::size_t at = 0;
};
// CLASS.field[.field|[index]]...
bool parseRef(const std::string& ref, std::string& cls, std::vector<Step>& steps);

} // namespace scenario
