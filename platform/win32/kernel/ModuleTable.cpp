/*
 * Keeps one counted entry for each loaded host path: load() adds a reference, release() drops one
 * and unloads at zero, and the destructor unloads what is left.
 */
#include "platform/win32/kernel/ModuleTable.h"

#include <dlfcn.h>

namespace win32 {

ModuleTable::~ModuleTable() {
    for (auto& e : entries_) ::dlclose(e.dl);
}

Result<std::uint32_t> ModuleTable::load(const std::string& hostPath) {
    for (auto& e : entries_) {
        if (e.path == hostPath) {
            ++e.refs;
            return e.handle;
        }
    }
    // RTLD_NOW makes an unresolved function fail here, with a reason, rather than at its first
    // call.
    void* dl = ::dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (dl == nullptr) {
        const char* why = ::dlerror();
        return Failure{why != nullptr ? why : "cannot load module"};
    }
    const std::uint32_t h = next_;
    // An unloaded module's handle is not given to the next one, so a stale handle finds no entry.
    next_ += 4;
    entries_.push_back(Entry{h, hostPath, dl, 1});
    return h;
}

void* ModuleTable::symbol(std::uint32_t module, const char* name) const {
    for (const auto& e : entries_)
        if (e.handle == module) return ::dlsym(e.dl, name);
    return nullptr;
}

bool ModuleTable::release(std::uint32_t module) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->handle != module) continue;
        if (--it->refs == 0) {
            ::dlclose(it->dl);
            entries_.erase(it);
        }
        return true;
    }
    return false;
}

}  // namespace win32
