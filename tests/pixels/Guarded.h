// Memory laid against guard pages, for checking that the pixel layer's fast
// paths stay inside the rows they are given: bytes that end exactly where a
// page without access begins, so that the first read or write past their end
// faults, and a call that faults there comes back as a test failure that
// says how far past the end it reached. The slack between the page before
// them (also without access) and their start holds canary bytes, for
// touches before the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/pixels/Surface.h"

namespace pixelstest {

class GuardedBytes {
public:
    // size bytes, then beyond more (at least a page) without access.
    explicit GuardedBytes(std::size_t size, std::size_t beyond = 0);
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    ~GuardedBytes();

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Where the guard begins: data() + size().
    const std::uint8_t* end() const { return data_ + size_; }
    // The canaries before data() are as they were laid.
    bool canariesIntact() const;
    // The address lies in these bytes or their guards.
    bool holds(const void* address) const {
        const auto* a = static_cast<const std::uint8_t*>(address);
        return a >= map_ && a < map_ + mapSize_;
    }

private:
    std::uint8_t* map_ = nullptr;
    std::size_t mapSize_ = 0;
    std::uint8_t* slack_ = nullptr;  // first canary, just after the leading guard page
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

struct Fault {
    const void* address;
    std::optional<bool> write;  // where the processor tells
};

// Runs f, catching a fault on a guard page (SIGSEGV or SIGBUS). f must hold
// nothing that needs destroying: the catch jumps out of it.
std::optional<Fault> faultIn(const std::function<void()>& f);

// "wrote byte 4 past the end of 12 bytes" and the like, for a failure
// message, naming the one of the guarded blocks (name, bytes) it hit.
std::string describe(const Fault& fault, std::initializer_list<std::pair<const char*, const GuardedBytes*>> blocks);

// A surface whose memory lies so that its byte `boundary` (counted from its
// first byte, at most its byte size) is the first byte of a guard: from there
// to the surface's end nothing can be reached. The bytes before are filled
// with a pattern in which every byte differs from its neighbours.
class GuardedSurface {
public:
    GuardedSurface(int width, int height, win32::pixels::Format format, std::size_t boundary);

    win32::pixels::Surface& surface() { return surface_; }
    const GuardedBytes& bytes() const { return bytes_; }
    std::size_t boundary() const { return bytes_.size(); }

private:
    GuardedBytes bytes_;
    win32::pixels::Surface surface_;
};

// The offset of the byte just past pixel `right` - 1 of the surface's last
// row in memory (its bottom row, or its top row when it is stored bottom-up):
// the boundary that puts a span of that row ending at `right` against the
// guard. The whole surface ends at the guard when right is its width and the
// row has no padding.
std::size_t spanEnd(int width, int height, win32::pixels::Format format, int right);

// The picture row that is the last row in memory.
int lastRowInMemory(int height, win32::pixels::Format format);

}  // namespace pixelstest
