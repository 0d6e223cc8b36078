// Numeric conversions: round half to even, and error 6 (Overflow) instead of wrapping.
#pragma once

#include <cstdint>

namespace runtime {

std::int16_t CInt(double value);
std::int32_t CLng(double value);
// Checked integer narrowing.
std::int16_t toInteger(std::int64_t value);
std::int32_t toLong(std::int64_t value);
// Round half to even, as stored integers round.
double roundHalfEven(double value);

}  // namespace runtime
