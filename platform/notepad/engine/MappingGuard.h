// Keeps a file cut short under its mapping from killing the process.
//
// Reading a mapped page that lies past the end of a file that shrank raises
// SIGBUS. For the mappings registered here, a handler lays zero-filled pages
// over the rest of the mapping from the faulting page on and notes the
// fault, so the read completes (with zeros) and whoever reads can stop once
// it has finished with what it was doing.
#pragma once

#include <cstddef>

namespace notepad {

class MappingGuard {
public:
    // Watches [begin, begin + length) of a read-only mapping until the guard
    // goes. valid() is false when no more mappings can be watched at once.
    MappingGuard(const void* begin, std::size_t length);
    ~MappingGuard();
    MappingGuard(const MappingGuard&) = delete;
    MappingGuard& operator=(const MappingGuard&) = delete;

    bool valid() const { return slot_ >= 0; }
    // True once a read of the mapping has faulted and met zeros instead.
    bool faulted() const;

private:
    int slot_ = -1;
};

}  // namespace notepad
