// Whether work ahead has cores to itself. A thread of a library's work
// ahead looks, now and then, how long it waited for a core against how long
// it ran: when other work holds the cores (several runs at once, each with
// its own threads), work handed to another thread only takes turns with
// the work it was meant to run beside, and costs a wake-up and a cold cache
// on top. The library then does the work in place for a while, and looks
// again when it hands work over once more.
#pragma once

#include <cstdint>
#include <optional>

namespace win32 {

struct CoreTimes {
    std::uint64_t ranNanos = 0;     // on a core
    std::uint64_t waitedNanos = 0;  // ready to run, without one
};

// The calling thread's times since it started, from the kernel's scheduler
// counts; none where the kernel does not keep them.
std::optional<CoreTimes> threadCoreTimes();

class CoreShare {
public:
    // Jobs between two looks, and the pages done in place after a look
    // that found the cores held by other work.
    static constexpr int kJobsPerLook = 32;
    static constexpr int kPagesInPlace = 480;

    // On the thread that does the work, when it starts.
    CoreShare();
    // On that thread after each job: true when this job ends a stretch of
    // kJobsPerLook in which it waited for a core half as long as it ran or
    // longer.
    bool crowdedAfterJob();

private:
    int jobs_ = 0;
    std::optional<CoreTimes> last_;
};

}  // namespace win32
