// Looking up the objects behind handles on the current machine.
#pragma once

#include "platform/win32/Machine.h"
#include "platform/win32/ObjectTable.h"
#include "platform/win32/gdi/GdiObjects.h"

namespace win32::gdi {

inline Machine* machine() { return Machine::current(); }

template <class T>
T* lookup(Machine* m, std::uint32_t handle) {
    return m == nullptr ? nullptr : m->objects().get<T>(handle);
}

template <class T>
T* lookup(std::uint32_t handle) {
    return lookup<T>(Machine::current(), handle);
}

}  // namespace win32::gdi
