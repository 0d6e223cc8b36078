// Numeric conversions: round half to even, and error 6 (Overflow) instead of wrapping.
#pragma once

#include <cstdint>

namespace runtime {

std::int16_t CInt(double value);
std::int32_t CLng(double value);
// Narrowing to 16 and to 32 bits that raises error 6 instead of wrapping.
std::int16_t checkedInt16(std::int64_t value);
std::int32_t checkedInt32(std::int64_t value);
// Round half to even, as stored integers round.
double roundHalfEven(double value);

}  // namespace runtime
