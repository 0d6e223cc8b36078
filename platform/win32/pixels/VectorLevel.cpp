/*
 * Detects the processor's widest vector level once and keeps the level in use in a separate
 * atomic, which starts out equal to it.
 */
#include "platform/win32/pixels/VectorLevel.h"

#include <algorithm>
#include <atomic>

namespace win32::pixels {

namespace {

VectorLevel detect() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // All five features must be present: avx512f without avx512vbmi falls through to Ssse3.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi"))
        return VectorLevel::Avx512;
    if (__builtin_cpu_supports("ssse3")) return VectorLevel::Ssse3;
#endif
    return VectorLevel::Baseline;
}

std::atomic<VectorLevel>& current() {
    static std::atomic<VectorLevel> level{processorVectorLevel()};
    return level;
}

}  // namespace

VectorLevel processorVectorLevel() {
    static const VectorLevel level = detect();
    return level;
}

VectorLevel vectorLevel() { return current().load(std::memory_order_relaxed); }

void capVectorLevel(VectorLevel level) {
    // Relies on the enumerators ascending. Compares with the processor's level, not the current
    // one, so a later call can raise a lowered level.
    current().store(std::min(level, processorVectorLevel()), std::memory_order_relaxed);
}

}  // namespace win32::pixels
