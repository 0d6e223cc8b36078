// The widest vector instructions the pixel loops use. It is the widest the
// processor has; a test may lower it to run every way through a loop on one
// machine.
#pragma once

namespace win32::pixels {

enum class VectorLevel {
    Baseline,  // what every x86-64 processor has: SSE2 blending, word-wise row conversions
    Ssse3,     // byte shuffles in the row conversions
    Avx512,    // masked 256-bit blending, 512-bit byte permutes in the row conversions
};

// The level the loops use now.
VectorLevel vectorLevel();
// The widest level this processor has.
VectorLevel processorVectorLevel();
// The loops use at most `level` from now on (never more than the processor
// has); the processor's own level again with processorVectorLevel().
void capVectorLevel(VectorLevel level);

}  // namespace win32::pixels
