// Float-to-integer conversion that stays defined for every input. A plain cast of a float that
// the target type cannot hold is undefined, and script values, file data, scales and computed
// coordinates can hold anything: truncation toward zero, held at the type's ends, NaN giving 0.
#pragma once
#include <limits>
#include <type_traits>

template <typename T>
inline T Sat_FloatToInt(double v)
{
    static_assert(std::is_integral<T>::value, "an integer target");
    if (!(v == v)) return 0;  // NaN
    // Both bounds are powers of two (or zero), so they are exact in double precision.
    constexpr double top = std::is_signed<T>::value ? -static_cast<double>(std::numeric_limits<T>::min())
                                                    : static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    constexpr double bottom = static_cast<double>(std::numeric_limits<T>::min());
    if (v >= top) return std::numeric_limits<T>::max();
    if (v <= bottom) return std::numeric_limits<T>::min();
    return static_cast<T>(v);
}
