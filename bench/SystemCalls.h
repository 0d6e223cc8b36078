// How many system calls this process has made, for a benchmark to count
// what a stretch of work costs in them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bench_support {

class SystemCalls {
public:
    // Counts every system call of the process and of the threads it starts
    // from now on, through the kernel's syscall-entry tracepoint. Where that
    // is not open to this process (no tracefs, too little privilege) there
    // is no count: nothing else counts every call, and a count of some of
    // them would pass for one of all. bench/whole-run.py counts them for a
    // whole process with strace, which needs no tracefs.
    SystemCalls();
    ~SystemCalls();
    SystemCalls(const SystemCalls&) = delete;
    SystemCalls& operator=(const SystemCalls&) = delete;

    // None when there is no count.
    std::optional<std::uint64_t> count() const;
    // What count() counts, or why there is none, for the benchmark's label.
    const std::string& what() const { return what_; }

private:
    int fd_ = -1;
    std::string what_;
};

}  // namespace bench_support
