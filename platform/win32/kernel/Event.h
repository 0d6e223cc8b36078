// An event of the machine's kernel, as CreateEvent makes with manual reset:
// set, it stays set (every wait on it ends at once) until it is reset. Any
// thread may set, reset or look at it, one of the machine's or a library's
// own; a program on the machine's thread waits on it through the kernel
// (win32::waitFor, in WorkAhead.h), which decides what else runs meanwhile.
// A wait sleeps: it never spins.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace win32 {

class Event {
public:
    explicit Event(bool set = false) : set_(set) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // SetEvent: wakes every thread waiting on it.
    void set();
    // ResetEvent.
    void reset();
    // Whether it is set, without waiting: WaitForSingleObject with no time.
    bool isSet() const { return set_.load(std::memory_order_acquire); }
    // Blocks the calling thread until it is set, nothing more: the kernel's
    // wait (win32::waitFor) ends with it on the machine's thread.
    void block() const;

private:
    std::atomic<bool> set_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
};

}  // namespace win32
