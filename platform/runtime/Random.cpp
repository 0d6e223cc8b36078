// A 32-bit linear congruential generator. Only its top 24 bits are used for
// a draw: they are the well-mixed ones, and 24 bits fill a float's mantissa
// exactly, so every draw is a multiple of 2^-24 below 1.
#include "platform/runtime/Random.h"

#include <bit>
#include <cstdint>

#include "platform/runtime/CurrentMachine.h"
#include "platform/win32/Machine.h"

namespace runtime {

namespace {

constexpr std::uint32_t kMultiplier = 1664525u;
constexpr std::uint32_t kIncrement = 1013904223u;
constexpr float kDrawScale = 1.0f / 16777216.0f;  // 2^-24

// The source's state, one per machine: a run's draws do not depend on what
// ran before it or beside it.
struct RandomState {
    std::uint32_t value = 0x2545F491u;
};

std::uint32_t& state() { return currentMachine().slot<RandomState>().value; }

// Spreads every bit of the seed over the whole state, so that the times of
// day a few milliseconds apart start far apart in the sequence.
std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

}  // namespace

void Randomize(float seed) { state() = mix(std::bit_cast<std::uint32_t>(seed)); }

float Rnd() {
    std::uint32_t& s = state();
    s = s * kMultiplier + kIncrement;
    return static_cast<float>(s >> 8) * kDrawScale;
}

}  // namespace runtime
