// Runs a check as an ordinary user, so that file permissions bind it also
// when the tests run as root (as CI does): as root the check runs in a
// child process that has given up its privileges first.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

// The user id of "nobody" on Debian.
inline constexpr uid_t kNobody = 65534;

// True when `check` returned true. Under root it runs as "nobody".
inline bool passesAsOrdinaryUser(const std::function<bool()>& check) {
    if (::geteuid() != 0) return check();
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(3);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether an ordinary user may run `program` at all: not when the build
// lies in a folder only its owner may enter (a checkout in /root, say).
inline bool ordinaryUserMayRun(const char* program) {
    return passesAsOrdinaryUser([program] { return ::access(program, X_OK) == 0; });
}

}  // namespace testing_support
