#include "host/StandardStreams.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace host::standard {

namespace {

// A stream buffer over a descriptor that retries what can be retried and
// remembers the first write that failed for good.
class DescriptorBuffer : public std::streambuf {
public:
    DescriptorBuffer(int fd, bool closed) : fd_(fd), error_(closed ? EBADF : 0) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    int error() const { return error_; }
    bool wrote() const { return wrote_; }

protected:
    int_type overflow(int_type c) override {
        flushBuffer();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override {
        flushBuffer();
        return 0;
    }

private:
    // What cannot be written is dropped, so that the stream never turns bad
    // and later messages still get their chance.
    void flushBuffer() {
        const char* at = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        if (left > 0) wrote_ = true;
        while (left > 0 && error_ == 0) {
            const ssize_t put = ::write(fd_, at, left);
            if (put > 0) {
                at += put;
                left -= static_cast<std::size_t>(put);
            } else if (put < 0 && errno == EINTR) {
                continue;
            } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // A non-blocking descriptor (a terminal or pipe shared with
                // another program) takes the rest once it has room.
                pollfd p{fd_, POLLOUT, 0};
                if (::poll(&p, 1, -1) < 0 && errno != EINTR) error_ = errno;
            } else {
                error_ = put < 0 ? errno : ENOSPC;
            }
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    int fd_;
    int error_;
    bool wrote_ = false;
    std::array<char, 4096> buffer_{};
};

DescriptorBuffer* gOut = nullptr;
DescriptorBuffer* gErr = nullptr;

// Opens /dev/null in the place of a closed descriptor; true when it was closed.
bool fillIfClosed(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
    return true;
}

}  // namespace

void setUp() {
    // In order, so that each open takes the lowest free descriptor: its own.
    fillIfClosed(STDIN_FILENO);
    const bool outClosed = fillIfClosed(STDOUT_FILENO);
    const bool errClosed = fillIfClosed(STDERR_FILENO);
    ::signal(SIGPIPE, SIG_IGN);
    // Never freed: the streams are flushed at exit, after static objects go.
    gOut = new DescriptorBuffer(STDOUT_FILENO, outClosed);
    gErr = new DescriptorBuffer(STDERR_FILENO, errClosed);
    std::cout.rdbuf(gOut);
    std::cerr.rdbuf(gErr);
    std::cerr.setf(std::ios::unitbuf);
}

int finish(int status) {
    if (gOut == nullptr) return status;
    std::cout.flush();
    int error = gOut->error();
    // Nothing written to a standard output that was closed is no failure.
    if (error == EBADF && !gOut->wrote()) error = 0;
    if (error == 0 && ::close(STDOUT_FILENO) != 0 && errno != EBADF) error = errno;
    if (error == 0) return status;
    std::cerr << "folivex: write error: " << std::strerror(error) << "\n";
    return status == 0 ? 1 : status;
}

}  // namespace host::standard
