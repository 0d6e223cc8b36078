// Small helpers for the file tests: host-side reads, extended-attribute
// support of the temporary folder, and machine times.
#pragma once

#include <sys/xattr.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/kernel32.h"

namespace win32test {

inline std::string readHost(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creation times and the hidden and system attributes need user extended
// attributes on the folder's file system.
inline bool userXattrsWork(const std::filesystem::path& folder) {
    const auto probe = folder / ".xattr-probe";
    std::ofstream(probe).put('x');
    const char value = '1';
    const bool ok = ::setxattr(probe.c_str(), "user.folivex.probe", &value, 1, 0) == 0;
    std::filesystem::remove(probe);
    return ok;
}

inline std::int64_t ticksOf(const FILETIME& ft) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

inline FILETIME fileTimeOf(std::int64_t ticks) {
    const auto u = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32)};
}

// FILETIME ticks of a calendar time on the machine's clock (UTC).
inline std::int64_t ticksAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    FILETIME ft{};
    SystemTimeToFileTime(&t, &ft);
    return ticksOf(ft);
}

}  // namespace win32test
