#include "platform/win32/kernel/Event.h"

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
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return set_.load(std::memory_order_acquire); });
}

}  // namespace win32
