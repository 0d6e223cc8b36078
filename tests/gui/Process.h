// A child process for the tests: started with a changed environment, its
// output in files, killed if it is still running when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gui_test {

// Name and value; no value unsets the variable.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

class Process {
public:
    // `keepFd` stays open in the child (−1: none). The child dies with the test.
    Process(const std::vector<std::string>& argv, const std::vector<EnvChange>& env, const std::filesystem::path& out,
            const std::filesystem::path& err, int keepFd = -1);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool running();
    void signal(int sig) const;
    // Waits up to `limit` for the end; the exit status, or nothing while it
    // still runs (or when a signal ended it: -signal).
    std::optional<int> waitForExit(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

std::string slurp(const std::filesystem::path& path);

// For a child that opens a display: under the sanitizers, the display
// libraries (D-Bus, the GL driver, unloaded before exit) keep allocations to
// the end that the leak checker reports as ours. Its other checks stay on.
EnvChange withoutLeakCheck();

}  // namespace gui_test
