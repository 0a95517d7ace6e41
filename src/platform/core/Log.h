#pragma once
// The engine log. Every line is kept for the run (scenario checks read it, whatever the switch
// says); it is printed to stderr only while the log switch is on.
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class Log {
public:
    static void write(std::string_view line);
    static void setEnabled(bool on);
    static bool enabled();
    // Lines written so far this run, in order.
    static const std::vector<std::string>& lines();
    static bool contains(std::string_view text);
    static void clear();
};

} // namespace sk
