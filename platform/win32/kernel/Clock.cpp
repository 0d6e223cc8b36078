/*
 * Machine time is the host's clock plus an offset until freeze() is called; from then on it is a
 * stored value, which set() replaces without unfreezing.
 */
#include "platform/win32/kernel/Clock.h"

#include <chrono>

namespace win32 {

std::int64_t Clock::hostNow() {
    using namespace std::chrono;
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpoch + since / 100;
}

Clock::UnixTime Clock::toUnix(std::int64_t ticks) {
    const std::int64_t since = ticks - kUnixEpoch;
    UnixTime u{since / kTicksPerSecond, since % kTicksPerSecond};
    // Division truncates toward zero, so times before 1970 can leave a negative remainder: -1 tick
    // becomes second -1 plus 9,999,999 ticks.
    if (u.ticks < 0) {
        u.ticks += kTicksPerSecond;
        --u.seconds;
    }
    return u;
}

std::int64_t Clock::now() const { return frozen_ ? frozenAt_ : hostNow() + offset_; }

void Clock::set(std::int64_t ticks) {
    if (frozen_) {
        frozenAt_ = ticks;
    } else {
        offset_ = ticks - hostNow();
    }
}

void Clock::freeze(std::int64_t ticks) {
    frozen_ = true;
    frozenAt_ = ticks;
}

}  // namespace win32
