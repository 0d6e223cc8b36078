// The machine's handle table: every window, GDI object, file, search and
// module the API hands out is a 32-bit value looked up here. A handle of the
// wrong kind, or one already closed, finds nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace win32 {

enum class ObjectKind { Window, DeviceContext, Bitmap, Brush, Font, File, Find };

class Object {
public:
    explicit Object(ObjectKind kind) : kind_(kind) {}
    virtual ~Object() = default;
    ObjectKind kind() const { return kind_; }

private:
    ObjectKind kind_;
};

class ObjectTable {
public:
    std::uint32_t add(std::unique_ptr<Object> object);
    // Removes and destroys the object; false for an unknown handle.
    bool remove(std::uint32_t handle);

    template <class T>
    T* get(std::uint32_t handle) const {
        Object* o = find(handle);
        if (o == nullptr || o->kind() != T::kKind) return nullptr;
        return static_cast<T*>(o);
    }
    Object* find(std::uint32_t handle) const {
        const Recent& r = recent_[slotOf(handle)];
        if (r.handle == handle && handle != 0) return r.object;
        return findInTable(handle);
    }
    std::size_t count(ObjectKind kind) const;

private:
    // The latest objects made, by handle, so that a call on a handle just
    // handed out (a DC drawn on pixel by pixel) finds it without a table
    // look-up. Only add and remove change it: a find never writes.
    struct Recent {
        std::uint32_t handle = 0;
        Object* object = nullptr;
    };
    static constexpr std::size_t kRecent = 256;
    static std::size_t slotOf(std::uint32_t handle) { return (handle >> 2) % kRecent; }
    Object* findInTable(std::uint32_t handle) const;

    std::unordered_map<std::uint32_t, std::unique_ptr<Object>> objects_;
    std::array<Recent, kRecent> recent_{};
    // Handles are never reused within a machine, so a stale handle stays stale.
    std::uint32_t next_ = 0x00010000;
};

}  // namespace win32
