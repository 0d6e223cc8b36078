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

// Everything the handler touches: set before it can run, or lock-free atomics.
std::atomic<int> gRequested{0};
std::atomic<bool> gRunning{false};
std::atomic<bool> gTold{false};

// The page folders being written into: one for each book made at the same time.
constexpr int kFolderSlots = 64;
std::atomic<int> gPageFolders[kFolderSlots];
[[maybe_unused]] const bool gPageFoldersEmpty = [] {
    for (std::atomic<int>& slot : gPageFolders) slot.store(-1);
    return true;
}();

// Temporaries being written, one slot each, so that runs on several threads
// each keep their own. The name is set first and the folder last; the folder
// is cleared first, so the handler never pairs a folder with a stale name.
constexpr int kWatchSlots = 16;
struct Watched {
    std::atomic<bool> taken{false};
    std::atomic<int> dir{-1};
    std::atomic<const char*> name{nullptr};
};
Watched gWatched[kWatchSlots];
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free);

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

const char* signalName(int sig);

void onStopSignal(int sig) {
    int none = 0;
    if (!gRunning.load()) {
        // Before the run: nothing is being made that must be finished.
        writeError("folivex: stopped by ");
        writeError(signalName(sig));
        writeError(" before the first page; no pages were made\n");
        ::_exit(128 + sig);
    }
    if (gRequested.compare_exchange_strong(none, sig)) {
        // The run notices at its next yield; nothing else is safe here.
        return;
    }
    // A second signal: no waiting for the page. Only async-signal-safe calls.
    for (const std::atomic<int>& folder : gPageFolders)
        if (const int fd = folder.load(); fd >= 0) removeTemporariesIn(fd);
    for (const Watched& w : gWatched) {
        const int dir = w.dir.load();
        const char* name = w.name.load();
        if (dir >= 0 && name != nullptr) ::unlinkat(dir, name, 0);
    }
    writeError("folivex: stopped at once by a second signal; the page being made is not kept\n");
    ::_exit(128 + sig);
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

}  // namespace

void catchSignals() {
    ::signal(SIGXFSZ, SIG_IGN);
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

void runStarts() { gRunning.store(true); }

void holdPageFolder(int fd) {
    for (std::atomic<int>& slot : gPageFolders) {
        int none = -1;
        if (slot.compare_exchange_strong(none, fd)) return;
    }
}

void releasePageFolder(int fd) {
    for (std::atomic<int>& slot : gPageFolders) {
        int held = fd;
        if (slot.compare_exchange_strong(held, -1)) return;
    }
}

int requested() { return gRequested.load(); }

int watchTemporary(int dirFd, const char* name) {
    for (int i = 0; i < kWatchSlots; ++i) {
        bool expected = false;
        if (!gWatched[i].taken.compare_exchange_strong(expected, true)) continue;
        gWatched[i].name.store(name);
        gWatched[i].dir.store(dirFd);
        return i;
    }
    // More writers than slots: this one's temporary is left to the next run.
    return -1;
}

void forgetTemporary(int watch) {
    if (watch < 0 || watch >= kWatchSlots) return;
    gWatched[watch].dir.store(-1);
    gWatched[watch].name.store(nullptr);
    gWatched[watch].taken.store(false);
}

void CloseOnStop::poll(HWND form) {
    if (posted_ || requested() == 0 || form == 0) return;
    posted_ = true;
    PostMessageW(form, WM_CLOSE, 0, 0);
}

int stoppedStatus(int status, std::uint64_t pages, const std::filesystem::path& folder, std::ostream& err) {
    const int sig = requested();
    if (sig == 0 || status != 0) return status;
    gTold.store(true);
    err << "folivex: stopped by " << signalName(sig) << " after " << pages << (pages == 1 ? " page" : " pages")
        << " in " << folder << "\n";
    return 128 + sig;
}

int untoldStop(int status, std::ostream& err) {
    const int sig = requested();
    if (sig == 0 || gTold.load()) return status;
    gTold.store(true);
    err << "folivex: " << signalName(sig) << " came after the run had "
        << (status == 0 ? "made all its pages" : "ended on its own") << "\n";
    return status == 0 ? 128 + sig : status;
}

}  // namespace host::stop
