// A block of bytes that ends exactly where an inaccessible page begins, so a
// read one byte past its end faults instead of passing unnoticed.
#pragma once

#include <cstddef>
#include <vector>

namespace ijltest {

class GuardedBlock {
public:
    explicit GuardedBlock(const std::vector<unsigned char>& contents);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    unsigned char* mapping_ = nullptr;
    std::size_t mappingBytes_ = 0;
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace ijltest
