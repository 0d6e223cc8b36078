#include "platform/notepad/engine/MappingGuard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace notepad {

namespace {

// Documents open at once across all machines of the process; a run has one.
constexpr int kSlots = 256;

struct Slot {
    std::atomic<bool> taken{false};
    // begin is set last and cleared first: a slot the handler may match has
    // begin != 0 and a valid end.
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> faulted{false};
};

Slot slots[kSlots];
struct sigaction previous {};
std::once_flag installed;
std::uintptr_t pageSize = 4096;

// Runs in the faulting thread, on the faulting read. Only atomics and
// system calls here.
void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    // si_code > 0: raised by the kernel for this access, not sent by someone.
    if (info->si_code > 0) {
        for (Slot& s : slots) {
            const std::uintptr_t begin = s.begin.load(std::memory_order_acquire);
            const std::uintptr_t end = s.end.load(std::memory_order_acquire);
            if (begin == 0 || address < begin || address >= end) continue;
            const std::uintptr_t page = address & ~(pageSize - 1);
            void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros == MAP_FAILED) break;
            s.faulted.store(true, std::memory_order_release);
            return;
        }
    }
    // Not one of ours: as it would have gone without this handler.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The faulting read runs again on return and now ends the process.
    ::signal(SIGBUS, SIG_DFL);
}

void install() {
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous);
}

}  // namespace

MappingGuard::MappingGuard(const void* begin, std::size_t length) {
    std::call_once(installed, install);
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!slots[i].taken.compare_exchange_strong(expected, true)) continue;
        const auto b = reinterpret_cast<std::uintptr_t>(begin);
        // The mapping covers whole pages.
        slots[i].faulted.store(false);
        slots[i].end.store((b + length + pageSize - 1) & ~(pageSize - 1), std::memory_order_release);
        slots[i].begin.store(b, std::memory_order_release);
        slot_ = i;
        return;
    }
}

MappingGuard::~MappingGuard() {
    if (slot_ < 0) return;
    Slot& s = slots[slot_];
    s.begin.store(0, std::memory_order_release);
    s.end.store(0, std::memory_order_release);
    s.taken.store(false, std::memory_order_release);
}

bool MappingGuard::faulted() const { return slot_ >= 0 && slots[slot_].faulted.load(std::memory_order_acquire); }

}  // namespace notepad
