/*
 * Finds the id of the kernel's sys_enter tracepoint through tracefs and opens a perf counter on
 * it, which runs from construction until the destructor closes it. A negative fd_ marks the state
 * without a counter: count() then gives nothing and what_ holds the reason. The counter is not
 * reset between reads, so a stretch of work costs the difference of two counts.
 */
#include "SystemCalls.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace bench_support {

namespace {

// The tracepoint's number, wherever tracefs is mounted; -1 when it is not.
long long syscallEntryId() {
    for (const char* root : {"/sys/kernel/tracing", "/sys/kernel/debug/tracing"}) {
        std::ifstream in(std::string(root) + "/events/raw_syscalls/sys_enter/id");
        long long id = -1;
        if (in >> id) return id;
    }
    return -1;
}

}  // namespace

SystemCalls::SystemCalls() {
    const long long id = syscallEntryId();
    if (id < 0) {
        what_ = "no system-call count: tracefs is not mounted (bench/whole-run.py counts them with strace)";
        return;
    }
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.config = static_cast<std::uint64_t>(id);
    attr.inherit = 1;
    attr.disabled = 0;
    // Pid 0 with CPU -1 follows the calling thread on whichever CPU it runs; inherit adds only
    // threads started later, so construct this before starting workers.
    fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
    what_ = fd_ >= 0 ? "all system calls (syscall-entry tracepoint)"
                     : std::string("no system-call count: the tracepoint cannot be opened (") + std::strerror(errno) +
                           "; bench/whole-run.py counts them with strace)";
}

SystemCalls::~SystemCalls() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::uint64_t> SystemCalls::count() const {
    if (fd_ < 0) return std::nullopt;
    std::uint64_t value = 0;
    if (::read(fd_, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return std::nullopt;
    return value;
}

}  // namespace bench_support
