/*
 * Stores log lines in one process-wide list and echoes them to stderr while the switch is on.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace sk {
namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
    bool enabled = true;
};
// Built on first use, so logging also works during static initialisation.
LogState& state() {
    static LogState s;
    return s;
}
} // namespace

void Log::write(std::string_view line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.emplace_back(line);
    // The explicit length is needed because a string_view may lack a terminator. Printing under
    // the lock keeps stderr in stored order.
    if (s.enabled) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}
void Log::setEnabled(bool on) { std::lock_guard lock(state().mutex); state().enabled = on; }
bool Log::enabled() { std::lock_guard lock(state().mutex); return state().enabled; }
const std::vector<std::string>& Log::lines() { return state().lines; }
bool Log::contains(std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& l : s.lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}
void Log::clear() { std::lock_guard lock(state().mutex); state().lines.clear(); }

} // namespace sk
