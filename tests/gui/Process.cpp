/*
 * Forks a child with its streams redirected to files, then follows it by polling. running() reaps
 * the child and stores its status; waitForExit() repeats that call until a deadline, and signal()
 * and the destructor act only while no status is stored.
 */
#include "Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/FileBytes.h"

namespace gui_test {

Process::Process(const std::vector<std::string>& argv, const std::vector<EnvChange>& env,
                 const std::filesystem::path& out, const std::filesystem::path& err, int keepFd) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    // The child: nothing here may return into the test.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const auto& [name, value] : env) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit ends the child without running the test's own exit handlers; 126 means a file would
    // not open, 127 that exec failed.
    if (in < 0 || o < 0 || e < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // Inherited pipe ends left open here would keep their readers from seeing end of file.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) ::close(fd);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

Process::~Process() {
    if (pid_ > 0 && running()) {
        ::kill(pid_, SIGKILL);
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
    }
}

void Process::signal(int sig) const {
    // Once reaped, the pid may belong to another process.
    if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

bool Process::running() {
    if (status_ || pid_ <= 0) return false;
    int raw = 0;
    const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
    if (r == 0) return true;
    // Exit code 3 is stored as 3, death by SIGKILL as -9, a failed wait as -1.
    status_ = r < 0 ? -1 : WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return false;
}

std::optional<int> Process::waitForExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Catches a child that ended just as the time ran out.
    running();
    return status_;
}

EnvChange withoutLeakCheck() {
    const char* old = std::getenv("ASAN_OPTIONS");
    // Options are separated by colons and a later one wins, so "verbosity=1" becomes
    // "verbosity=1:detect_leaks=0".
    std::string v = old != nullptr && *old != '\0' ? std::string(old) + ":" : std::string();
    return {"ASAN_OPTIONS", v + "detect_leaks=0"};
}

std::string slurp(const std::filesystem::path& path) { return testing_support::slurp(path); }

}  // namespace gui_test
