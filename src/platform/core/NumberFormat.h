#pragma once
// Whole-number display with group separators ("N0"): rounded to the nearest whole number
// (halves away from zero), no decimals, grouped by the user's locale. The C and POSIX locales,
// and any locale that cannot be loaded, use the invariant form: "," every three digits.
//
//     formatN0(1234.6)   -> "1,235"
//     formatN0(0.4)      -> "0"
#include <string>
#include <string_view>

namespace sk {

struct NumberCulture {
    std::string groupSeparator = ",";
    std::string grouping = "\3"; // as std::numpunct::grouping: sizes from the right, last repeats

    static NumberCulture invariant() { return {}; }
    // The culture of a locale name ("de_DE.UTF-8"); invariant for "", "C", "POSIX", "C.UTF-8"
    // and names the system does not have.
    static NumberCulture fromLocaleName(std::string_view name);
    // The user's culture, from LC_ALL, LC_NUMERIC or LANG (the first one set), read once.
    static const NumberCulture& current();
};

std::string formatN0(double value, const NumberCulture& culture);
std::string formatN0(double value);

} // namespace sk
