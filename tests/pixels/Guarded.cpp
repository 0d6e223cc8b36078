/*
 * Places test memory directly against inaccessible pages and turns a fault there into a value that
 * a test can report. A guarded block maps everything without access, opens the middle pages and
 * pushes its data to their far end. While a callable runs, the signal handler records the fault in
 * thread-local state and jumps back to the frame that started it. That result can then be matched
 * to a block and worded, and the surface wrapper chooses where in a bitmap the guard begins.
 */
#include "tests/pixels/Guarded.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace pixelstest {

namespace {

constexpr std::uint8_t kCanary = 0xC5;

std::size_t pageSize() {
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// The catch of faultIn: where to jump back to, and what the fault was.
thread_local sigjmp_buf* catchPoint = nullptr;
thread_local Fault caught{};

void onFault(int number, siginfo_t* info, void* context) {
    if (catchPoint == nullptr) {
        // Not inside faultIn: fault again with the usual consequences.
        ::signal(number, SIG_DFL);
        return;
    }
    caught.address = info->si_addr;
    caught.write.reset();
#if defined(__x86_64__) && defined(REG_ERR)
    // The page fault's error code: bit 1 is set for a write.
    caught.write = (static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    (void)context;
#endif
    // The jump never returns through the kernel's signal path, so the mask saved by sigsetjmp is
    // what unblocks the signal for the next fault.
    siglongjmp(*catchPoint, 1);
}

}  // namespace

// With 4096-byte pages, 13 bytes map three pages: the data starts at offset 8179 and ends at 8192,
// where the trailing guard begins. A size of 0 still gets one open page, with the data pointer at
// its end.
GuardedBytes::GuardedBytes(std::size_t size, std::size_t beyond) : size_(size) {
    const std::size_t page = pageSize();
    const std::size_t body = roundUp(size == 0 ? 1 : size, page);
    const std::size_t after = roundUp(beyond == 0 ? 1 : beyond, page);
    mapSize_ = page + body + after;
    void* map = mmap(nullptr, mapSize_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    map_ = static_cast<std::uint8_t*>(map);
    slack_ = map_ + page;
    if (mprotect(slack_, body, PROT_READ | PROT_WRITE) != 0) {
        // The destructor does not run when a constructor throws, so the mapping has to be released
        // here.
        munmap(map_, mapSize_);
        throw std::bad_alloc();
    }
    data_ = slack_ + body - size;
    std::memset(slack_, kCanary, static_cast<std::size_t>(data_ - slack_));
}

GuardedBytes::~GuardedBytes() { munmap(map_, mapSize_); }

bool GuardedBytes::canariesIntact() const {
    for (const std::uint8_t* p = slack_; p < data_; ++p)
        if (*p != kCanary) return false;
    return true;
}

// The handlers are installed for the whole process, while the jump target belongs to the calling
// thread. Calls must not nest, since the inner one leaves the target null.
std::optional<Fault> faultIn(const std::function<void()>& f) {
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    struct sigaction oldSegv {};
    struct sigaction oldBus {};
    sigaction(SIGSEGV, &action, &oldSegv);
    sigaction(SIGBUS, &action, &oldBus);
    sigjmp_buf point;
    std::optional<Fault> result;
    if (sigsetjmp(point, 1) == 0) {
        catchPoint = &point;
        f();
    } else {
        // Reached only through the jump; result is not modified between sigsetjmp and the fault,
        // so its value is still defined here.
        result = caught;
    }
    catchPoint = nullptr;
    sigaction(SIGSEGV, &oldSegv, nullptr);
    sigaction(SIGBUS, &oldBus, nullptr);
    return result;
}

std::string describe(const Fault& fault, std::initializer_list<std::pair<const char*, const GuardedBytes*>> blocks) {
    const auto* at = static_cast<const std::uint8_t*>(fault.address);
    const std::string what = !fault.write ? "touched" : *fault.write ? "wrote" : "read";
    for (const auto& [name, bytes] : blocks) {
        if (!bytes->holds(at)) continue;
        const std::string of = " of the " + std::to_string(bytes->size()) + " bytes of " + name;
        if (at >= bytes->end()) return what + " byte " + std::to_string(at - bytes->end()) + " past the end" + of;
        if (at < bytes->data()) return what + " byte " + std::to_string(bytes->data() - at) + " before the start" + of;
        return what + " inside" + of + " (not a guard) at " + std::to_string(at - bytes->data());
    }
    return what + " an address outside every guarded block";
}

// The boundary must not exceed the surface's byte size, or the unsigned subtraction wraps. The
// bytes are declared before the surface, so they exist when it borrows them.
GuardedSurface::GuardedSurface(int width, int height, win32::pixels::Format format, std::size_t boundary)
    : bytes_(boundary, win32::pixels::strideFor(format, width) * static_cast<std::size_t>(height) - boundary),
      surface_(width, height, format, bytes_.data(), win32::pixels::Surface::Borrowed{}) {
    for (std::size_t i = 0; i < boundary; ++i) bytes_.data()[i] = static_cast<std::uint8_t>(i * 37 + 11);
}

int lastRowInMemory(int height, win32::pixels::Format format) {
    return format == win32::pixels::Format::Bgr24 ? 0 : height - 1;
}

// Needs a height of at least 1. In monochrome a partly used byte counts whole: right = 9 gives (9
// + 7) / 8 = 2 bytes.
std::size_t spanEnd(int width, int height, win32::pixels::Format format, int right) {
    const std::size_t rowStart = win32::pixels::strideFor(format, width) * static_cast<std::size_t>(height - 1);
    const auto r = static_cast<std::size_t>(right);
    switch (format) {
    case win32::pixels::Format::Mono1:
        return rowStart + (r + 7) / 8;
    case win32::pixels::Format::Bgr24:
        return rowStart + r * 3;
    case win32::pixels::Format::Bgrx32:
        return rowStart + r * 4;
    }
    return rowStart;
}

}  // namespace pixelstest
