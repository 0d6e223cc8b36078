/*
 * Owns the objects behind handles in a map, beside a small cache of raw pointers that add fills
 * and remove clears, so a cached pointer never outlives its object.
 */
#include "platform/win32/ObjectTable.h"

namespace win32 {

std::uint32_t ObjectTable::add(std::unique_ptr<Object> object) {
    // Skip the values that mean "none" or "invalid" to callers.
    if (next_ == 0 || next_ >= 0xFFFFFFF0u) next_ = 0x00010000;
    const std::uint32_t handle = next_;
    // Steps of 4 suit slotOf's shift by 2: 0x00010000 falls in slot 0, 0x00010004 in slot 1.
    next_ += 4;
    Object* raw = object.get();
    if (objects_.emplace(handle, std::move(object)).second) recent_[slotOf(handle)] = Recent{handle, raw};
    return handle;
}

bool ObjectTable::remove(std::uint32_t handle) {
    if (Recent& r = recent_[slotOf(handle)]; r.handle == handle) r = Recent{};
    return objects_.erase(handle) != 0;
}

Object* ObjectTable::findInTable(std::uint32_t handle) const {
    const auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
}

std::size_t ObjectTable::count(ObjectKind kind) const {
    std::size_t n = 0;
    for (const auto& [h, o] : objects_)
        if (o->kind() == kind) ++n;
    return n;
}

}  // namespace win32
