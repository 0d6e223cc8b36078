/*
 * Reads the calling thread's scheduler counts and compares them between looks, so that each look
 * judges only the stretch since the one before.
 */
#include "platform/win32/kernel/CoreShare.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace win32 {

std::optional<CoreTimes> threadCoreTimes() {
    // "ran waited slices": nanoseconds on a core, nanoseconds runnable
    // without one, and the turns taken.
    const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[96];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    text[n] = '\0';
    unsigned long long ran = 0, waited = 0;
    if (std::sscanf(text, "%llu %llu", &ran, &waited) != 2) return std::nullopt;
    return CoreTimes{ran, waited};
}

CoreShare::CoreShare() : last_(threadCoreTimes()) {}

bool CoreShare::crowdedAfterJob() {
    if (++jobs_ < kJobsPerLook) return false;
    jobs_ = 0;
    const std::optional<CoreTimes> now = threadCoreTimes();
    // A stretch needs a sample at both ends; this one, if there is any, starts the next stretch.
    if (!now || !last_) {
        last_ = now;
        return false;
    }
    const std::uint64_t ran = now->ranNanos - last_->ranNanos;
    const std::uint64_t waited = now->waitedNanos - last_->waitedNanos;
    last_ = now;
    // Having run 10 ms and waited 5 counts as crowded (10 >= 10); having waited 4 does not.
    return waited * 2 >= ran && ran > 0;
}

}  // namespace win32
