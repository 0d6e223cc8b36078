// Loadable modules (host shared objects found through the drive table).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Result.h"

namespace win32 {

class ModuleTable {
public:
    ~ModuleTable();
    // A module handle for a host shared object, loaded at most once, or the
    // loader's reason why not.
    Result<std::uint32_t> load(const std::string& hostPath);
    void* symbol(std::uint32_t module, const char* name) const;
    bool release(std::uint32_t module);

private:
    struct Entry {
        std::uint32_t handle;
        std::string path;
        void* dl;
        int refs;
    };
    std::vector<Entry> entries_;
    std::uint32_t next_ = 0x10000000;
};

}  // namespace win32
