/*
 * Turns a double into grouped whole-number text using a culture taken from the environment or
 * passed in. A culture holds a UTF-8 separator and a string of group sizes; formatN0 rounds first,
 * then cuts groups off the right end of the digits and puts the sign on last.
 */
#include "platform/core/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>

namespace sk {

namespace {

bool isInvariantName(std::string_view name) {
    if (name.empty() || name == "C" || name == "POSIX") return true;
    // "C.UTF-8", "C.utf8": the C locale with another character set.
    return name.size() > 2 && name[0] == 'C' && name[1] == '.';
}

// Encodes one code point in one to four bytes, by range. U+202F takes the three-byte branch and
// gives E2 80 AF.
std::string utf8(wchar_t c) {
    const auto u = static_cast<unsigned long>(c);
    std::string out;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

} // namespace

NumberCulture NumberCulture::fromLocaleName(std::string_view name) {
    if (isInvariantName(name)) return invariant();
    try {
        const std::locale loc{std::string(name)};
        // The wide facet gives separators outside ASCII (a narrow no-break space) whole.
        const auto& punct = std::use_facet<std::numpunct<wchar_t>>(loc);
        NumberCulture c;
        c.grouping = punct.grouping();
        // A locale without grouping gets no separator either, and formatN0 then leaves its digits
        // whole.
        c.groupSeparator = c.grouping.empty() ? std::string() : utf8(punct.thousands_sep());
        return c;
    } catch (const std::exception&) {
        return invariant(); // the system does not have this locale
    }
}

const NumberCulture& NumberCulture::current() {
    static const NumberCulture culture = [] {
        // An empty variable counts as unset. The first non-empty one decides, even if its locale
        // cannot be loaded.
        for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"})
            if (const char* v = std::getenv(var); v && *v) return fromLocaleName(v);
        return invariant();
    }();
    return culture;
}

std::string formatN0(double value, const NumberCulture& culture) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "\xE2\x88\x9E" : "-\xE2\x88\x9E");
    const double rounded = std::round(value); // halves away from zero
    // Tested after rounding, so -0.4 gives "0" and not "-0".
    const bool negative = rounded < 0.0;
    // The exact decimal digits of the whole magnitude.
    char buf[400];
    // The largest double has 309 digits, so the buffer holds any finite value.
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(rounded));
    const std::string digits = buf;
    std::string grouped;
    std::size_t end = digits.size();
    std::size_t gi = 0;
    int size = culture.grouping.empty() ? 0 : static_cast<unsigned char>(culture.grouping[0]);
    // A size of 0 or 127 ends grouping. The strict comparison keeps at least one digit for the
    // front: 123456 stops at "123" and gives "123,456" with no leading separator.
    while (size > 0 && size < 127 && end > static_cast<std::size_t>(size)) {
        grouped.insert(0, culture.groupSeparator + digits.substr(end - static_cast<std::size_t>(size), static_cast<std::size_t>(size)));
        end -= static_cast<std::size_t>(size);
        // Stays on the last size once the list runs out. Sizes 3 then 2 turn 12345678 into
        // "1,23,45,678".
        if (gi + 1 < culture.grouping.size()) size = static_cast<unsigned char>(culture.grouping[++gi]);
    }
    grouped.insert(0, digits.substr(0, end));
    return negative ? "-" + grouped : grouped;
}

std::string formatN0(double value) { return formatN0(value, NumberCulture::current()); }

} // namespace sk
