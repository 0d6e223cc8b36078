// Loadable modules (host shared objects found through the drive table).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

class ModuleTable {
public:
    ~ModuleTable();
    // Returns a module handle for a host shared object; loads it at most once.
    std::uint32_t load(const std::string& hostPath, std::string& error);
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
