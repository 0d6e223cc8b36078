#include "host/StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "host/PageFolders.h"
#include "platform/win32/user32.h"

namespace host::stop {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Everything the handler touches: set before it can run, or lock-free.
volatile std::sig_atomic_t gRequested = 0;
int gOutFd = -1;
volatile std::sig_atomic_t gTemporaryDir = -1;
const char* volatile gTemporaryName = nullptr;

void writeError(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    while (n > 0) {
        const ssize_t put = ::write(STDERR_FILENO, text, n);
        if (put <= 0) return;
        text += put;
        n -= static_cast<std::size_t>(put);
    }
}

void onStopSignal(int sig) {
    if (gRequested == 0) {
        // The run notices at its next yield; nothing else is safe here.
        gRequested = sig;
        return;
    }
    // A second signal: no waiting for the page. Only async-signal-safe calls.
    if (gOutFd >= 0) removePageTemporaries(gOutFd);
    const int dir = gTemporaryDir;
    const char* name = gTemporaryName;
    if (dir >= 0 && name != nullptr) ::unlinkat(dir, name, 0);
    writeError("folivex: stopped at once by a second signal; the page being made is not kept\n");
    ::_exit(128 + sig);
}

const char* signalName(int sig) {
    switch (sig) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

}  // namespace

void catchSignals(int outFd) {
    gOutFd = outFd;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal always sees the first's flag.
    for (const int s : kStopSignals) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (const int s : kStopSignals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

int requested() { return gRequested; }

void watchTemporary(int dirFd, const char* name) {
    gTemporaryDir = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gTemporaryName = name;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gTemporaryDir = dirFd;
}

void forgetTemporary() {
    gTemporaryDir = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gTemporaryName = nullptr;
}

void CloseOnStop::poll(HWND form) {
    if (posted_ || requested() == 0 || form == 0) return;
    posted_ = true;
    PostMessageW(form, WM_CLOSE, 0, 0);
}

int stoppedStatus(int status, std::uint64_t pages, const std::filesystem::path& folder, std::ostream& err) {
    const int sig = requested();
    if (sig == 0 || status != 0) return status;
    err << "folivex: stopped by " << signalName(sig) << " after " << pages << (pages == 1 ? " page" : " pages")
        << " in " << folder << "\n";
    return 128 + sig;
}

}  // namespace host::stop
