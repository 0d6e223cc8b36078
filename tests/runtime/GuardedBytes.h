// Bytes placed so that they end right where an unreadable page begins: a
// reader that goes one byte past the end faults at once.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

namespace runtimetest {

// Copies bytes into a private mapping whose last page is closed to access, pushed up against that
// page, so a parser given span() cannot overrun unnoticed. The constructor does all the work and
// the destructor unmaps it, so the span must not outlive the object. Copying is deleted because
// two owners would unmap the same range.
class GuardedBytes {
public:
    explicit GuardedBytes(std::span<const std::uint8_t> bytes) {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        dataPages_ = (bytes.size() + page - 1) / page * page;
        if (dataPages_ == 0) dataPages_ = page;
        total_ = dataPages_ + page;
        void* p = ::mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<std::uint8_t*>(p);
        ::mprotect(base_ + dataPages_, page, PROT_NONE);
        // With 4096-byte pages, 22 bytes start at offset 4074 and 4096 bytes at 0. Empty input
        // still gets a data page and an empty span starting on the closed page.
        data_ = base_ + dataPages_ - bytes.size();
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    ~GuardedBytes() { ::munmap(base_, total_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    std::span<const std::uint8_t> span() const { return {data_, size_}; }

private:
    std::uint8_t* base_ = nullptr;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t dataPages_ = 0;
    std::size_t total_ = 0;
};

}  // namespace runtimetest
