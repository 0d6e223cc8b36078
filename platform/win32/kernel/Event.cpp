#include "platform/win32/kernel/Event.h"

#include <chrono>

namespace win32 {

void Event::set() {
    {
        // Under the lock, so that a wait between its look and its sleep
        // cannot miss it.
        std::lock_guard lock(mutex_);
        set_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
}

void Event::reset() {
    std::lock_guard lock(mutex_);
    set_.store(false, std::memory_order_release);
}

void Event::block() const {
    if (isSet()) return;
    // A few microseconds' look first: work that ends within them is taken
    // at once, without the wake-up of a thread that went to sleep.
    const auto until = std::chrono::steady_clock::now() + kLookBeforeSleep;
    do {
        for (int i = 0; i < 16; ++i) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (isSet()) return;
        }
    } while (std::chrono::steady_clock::now() < until);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return set_.load(std::memory_order_acquire); });
}

}  // namespace win32
