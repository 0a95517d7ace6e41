#pragma once
// Float-to-integer conversion that never leaves the integer's range: NaN gives 0 and a value
// beyond either end (infinities included) gives that end. The whole part is kept (towards zero).
// Every conversion of a computed float to an integer in the game goes through here.
#include <cmath>
#include <limits>
#include <type_traits>

namespace sk {

template <class I = int, class F>
constexpr I saturatingCast(F value) {
    static_assert(std::is_integral_v<I> && std::is_floating_point_v<F>);
    if (std::isnan(value)) return 0;
    // The limits as long doubles are exact for every integer type up to 64 bits.
    const long double v = static_cast<long double>(value);
    if (v <= static_cast<long double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (v >= static_cast<long double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}

// The nearest integer (halves away from zero), saturated the same way.
template <class I = int, class F>
I saturatingRound(F value) {
    return saturatingCast<I>(std::round(value));
}

} // namespace sk
