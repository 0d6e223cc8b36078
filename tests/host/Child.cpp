/*
 * Runs folivex in a forked process and follows it to its end. The constructor prepares
 * descriptors, limits, user and signals between fork and exec; afterwards the parent works through
 * pid_, and status_ records the end once waitpid has collected it. From then on no signal is sent
 * and no further wait is made, since the pid may belong to another process. The free functions
 * beside it make test books and judge the files that a run leaves.
 */
#include "Child.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/FileBytes.h"

namespace host_test {

namespace fs = std::filesystem;

Child::Child(const std::vector<std::string>& args, const fs::path& out, const fs::path& err, const fs::path& cwd,
             const ChildSetup& setup) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    // The child: nothing here may return into the test.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The folder is changed after the output files are opened, so relative paths for them start
    // from the test's folder. Status 126 marks a failed setup, 127 a failed exec.
    if (in < 0 || o < 0 || e < 0 || (!cwd.empty() && ::chdir(cwd.c_str()) != 0)) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (setup.stderrFd >= 0) ::dup2(setup.stderrFd, 2);
    if (setup.closeStdout) ::close(1);
    if (int ends[2]; setup.stdoutUnread) {
        if (::pipe(ends) != 0) ::_exit(126);
        ::close(ends[0]);
        ::dup2(ends[1], 1);
        ::close(ends[1]);
    }
    if (setup.fileSizeLimit) {
        const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    // Groups go first and the user last: once setuid has given up root, the groups could no longer
    // be changed.
    if (setup.user && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(*setup.user) != 0 || ::setuid(*setup.user) != 0))
        ::_exit(126);
    // The test's own handling of signals is not the child's.
    sigset_t none;
    // Blocked and ignored signals are kept across exec, so both are reset here.
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) ::signal(s, SIG_DFL);
    std::vector<char*> argv{const_cast<char*>(FOLIVEX_EXE)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

Child::~Child() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
    }
}

void Child::signal(int sig) const {
    if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

void Child::hold() {
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGSTOP);
    int raw = 0;
    // WUNTRACED makes waitpid return for a stop as well as an end; if the child ended before the
    // stop took hold, that end is recorded.
    if (::waitpid(pid_, &raw, WUNTRACED) == pid_ && !WIFSTOPPED(raw))
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
}

std::optional<int> Child::wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!status_) {
        int raw = 0;
        const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
        } else if (r < 0) {
            // waitpid failed; -1000 lies outside the signal numbers, so it cannot be taken for a
            // kill.
            status_ = -1000;
        } else if (std::chrono::steady_clock::now() >= end) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return status_;
}

bool waitForFile(const fs::path& file, Child& child, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::error_code ec;
    while (!fs::exists(file, ec)) {
        if (child.wait(std::chrono::milliseconds(0)) || std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::string slurp(const fs::path& path) { return testing_support::slurp(path); }

std::string book(std::size_t chars) {
    std::string s;
    char word[16];
    // Each word takes 9 characters with its separator, so book(10) gives two words, 18 characters:
    // the length is rounded up.
    for (int i = 1; s.size() < chars; ++i) {
        std::snprintf(word, sizeof word, "w%07d", i);
        s += word;
        s += (i % 40 == 0) ? "\n" : " ";
    }
    return s;
}

PageKind pageKind(const fs::path& file) {
    const std::string b = slurp(file);
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    if (b.size() >= 4 && byte(0) == 0xFF && byte(1) == 0xD8 && byte(b.size() - 2) == 0xFF && byte(b.size() - 1) == 0xD9)
        return PageKind::Jpeg;
    if (b.size() >= 54 && b[0] == 'B' && b[1] == 'M') {
        // The bitmap's size field, lowest byte first: 36 10 00 00 in hex is 4150. A file cut short
        // no longer matches it.
        const std::uint32_t declared =
            byte(2) | byte(3) << 8 | byte(4) << 16 | static_cast<std::uint32_t>(byte(5)) << 24;
        if (declared == b.size()) return PageKind::Bitmap;
    }
    return PageKind::Broken;
}

std::vector<fs::path> temporariesUnder(const fs::path& dir) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().ends_with(".~new")) found.push_back(it->path());
    return found;
}

}  // namespace host_test
