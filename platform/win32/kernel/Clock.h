// The machine's own clock: host time plus an offset that SetLocalTime moves.
// Times are kept as 100-nanosecond ticks since 1601-01-01 (FILETIME's scale);
// the machine's local time zone is UTC.
#pragma once

#include <cstdint>

namespace win32 {

class Clock {
public:
    // Current machine time in FILETIME ticks.
    std::int64_t now() const;
    // Moves the clock so that now() reads `ticks` at this moment.
    void set(std::int64_t ticks);
    // Stops the clock at `ticks` (for tests); set() then moves the frozen value.
    void freeze(std::int64_t ticks);

    static std::int64_t hostNow();
    // Whole seconds since the Unix epoch and the ticks past them (0 .. kTicksPerSecond - 1).
    struct UnixTime {
        std::int64_t seconds;
        std::int64_t ticks;
    };
    static UnixTime toUnix(std::int64_t ticks);
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    // Ticks between 1601-01-01 and the Unix epoch.
    static constexpr std::int64_t kUnixEpoch = 116'444'736'000'000'000;

private:
    std::int64_t offset_ = 0;
    bool frozen_ = false;
    std::int64_t frozenAt_ = 0;
};

}  // namespace win32
