// What the machine keeps of a file in its extended attributes, each part
// read or not yet. Plain integers, so the drive table's header needs none of
// the Windows types.
#pragma once

#include <cstdint>

namespace win32::files {

struct StoredMeta {
    bool knowsAttributes = false;
    bool hasAttributes = false;    // the file carries them
    std::uint32_t attributes = 0;  // as stored
    bool knowsCreation = false;
    bool hasCreation = false;
    std::int64_t creation = 0;  // FILETIME ticks
};

}  // namespace win32::files
