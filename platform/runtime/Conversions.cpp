/*
 * Rounds and narrows numbers, testing the range before each cast, because casting an out-of-range
 * double to an integer is undefined. The versions that take a double round first and test the
 * rounded value; the integer versions only test.
 */
#include "platform/runtime/Conversions.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "platform/runtime/Error.h"

namespace runtime {

double roundHalfEven(double value) {
    // nearbyint honours the current rounding mode, which is to-nearest-even by default.
    return std::nearbyint(value);
}

// 32767.4 rounds to 32767 and passes; 32767.5 rounds to the even 32768 and raises error 6.
std::int16_t CInt(double value) {
    const double r = roundHalfEven(value);
    // The test is negated as a whole so that NaN, for which both comparisons are false, also
    // raises the error.
    if (!(r >= std::numeric_limits<std::int16_t>::min() && r <= std::numeric_limits<std::int16_t>::max()))
        raiseError(err::kOverflow);
    return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double value) {
    const double r = roundHalfEven(value);
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        raiseError(err::kOverflow);
    return static_cast<std::int32_t>(r);
}

std::int16_t checkedInt16(std::int64_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        raiseError(err::kOverflow);
    return static_cast<std::int16_t>(value);
}

std::int32_t checkedInt32(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        raiseError(err::kOverflow);
    return static_cast<std::int32_t>(value);
}

}  // namespace runtime
