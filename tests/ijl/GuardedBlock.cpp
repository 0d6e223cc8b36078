/*
 * Maps whole pages, makes the last one inaccessible and copies the contents so that they end right
 * against it.
 */
#include "tests/ijl/GuardedBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace ijltest {

GuardedBlock::GuardedBlock(const std::vector<unsigned char>& contents) : size_(contents.size()) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up and adds a page, so even empty contents get a mapped page before the guard. With
    // 4096-byte pages, 5000 bytes give 3 data pages: the guard starts at offset 12288 and the data
    // at 7288.
    const std::size_t dataPages = (size_ + page - 1) / page + 1;
    mappingBytes_ = (dataPages + 1) * page;
    void* mapping = mmap(nullptr, mappingBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        throw std::runtime_error("cannot map a guarded block");
    }
    mapping_ = static_cast<unsigned char*>(mapping);
    unsigned char* guard = mapping_ + dataPages * page;
    if (mprotect(guard, page, PROT_NONE) != 0) {
        munmap(mapping_, mappingBytes_);
        throw std::runtime_error("cannot protect the guard page");
    }
    data_ = guard - size_;
    std::copy(contents.begin(), contents.end(), data_);
}

GuardedBlock::~GuardedBlock() { munmap(mapping_, mappingBytes_); }

}  // namespace ijltest
