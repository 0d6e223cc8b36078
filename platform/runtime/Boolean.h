// The runtime's Boolean: a 16-bit value, True is all bits set.
#pragma once

#include <cstdint>

namespace runtime {

enum Boolean : std::int16_t { False = 0, True = -1 };

constexpr Boolean toBoolean(bool b) { return b ? True : False; }

}  // namespace runtime
