// folivex as a child process of a test: started, signalled and waited for,
// its output in files; and what a test looks for in the page folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host_test {

// What the child's world is besides its arguments: limits and descriptors
// as a user's shell may leave them.
struct ChildSetup {
    bool closeStdout = false;                    // standard output closed (">&-")
    bool stdoutUnread = false;                   // standard output a pipe no one reads ("| true" once it has ended)
    int stderrFd = -1;                           // standard error this descriptor, when set, in place of `err`
    std::optional<std::uint64_t> fileSizeLimit;  // bytes, as "ulimit -f" sets in blocks of 1024
    std::optional<unsigned> user;                // the user id to run as, when the test runs as root
};

class Child {
public:
    // Runs folivex with `args`, standard output and error into `out` and
    // `err`, in the folder `cwd` when one is given.
    Child(const std::vector<std::string>& args, const std::filesystem::path& out, const std::filesystem::path& err,
          const std::filesystem::path& cwd = {}, const ChildSetup& setup = {});
    ~Child();  // kills it when it still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void signal(int sig) const;
    // Stops it with SIGSTOP and returns once it is held still.
    void hold();
    // The exit status, -N when signal N killed it, or nothing while it still
    // runs after `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Waits until `file` exists; false when `child` ended first or after `limit`.
bool waitForFile(const std::filesystem::path& file, Child& child, std::chrono::milliseconds limit);

std::string slurp(const std::filesystem::path& path);

// Paragraphs of numbered words, about `chars` characters in all: a book that
// makes about one page per 420 characters.
std::string book(std::size_t chars);

// What a page file holds: a whole JPEG, a whole bitmap, or neither.
enum class PageKind { Jpeg, Bitmap, Broken };
PageKind pageKind(const std::filesystem::path& file);

// Every file beneath `dir` whose name ends in .~new.
std::vector<std::filesystem::path> temporariesUnder(const std::filesystem::path& dir);

}  // namespace host_test
