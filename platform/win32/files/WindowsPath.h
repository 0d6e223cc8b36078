// Windows paths of the emulated machine: parsed into their components, and
// names compared the way the machine's file system compares them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// A Windows path (drive letter, backslashes) split into its components.
struct WindowsPath {
    char16_t drive = 0;                      // upper-case letter
    std::vector<std::u16string> components;  // without separators, no "." or ".."
};

// Parses "C:\a\b" (also with forward slashes). Rejects relative paths,
// "..", device names and characters Windows forbids in names.
std::optional<WindowsPath> parseWindowsPath(std::u16string_view path);

// Whether `path` lies at or beneath `prefix`, without regard to case.
bool startsWith(const WindowsPath& path, const WindowsPath& prefix);

// Case-insensitive comparison of UTF-16 names the way the machine's file
// system compares them (Latin and Cyrillic letters fold).
bool namesEqualIgnoreCase(std::u16string_view a, std::u16string_view b);
char16_t foldCase(char16_t c);

}  // namespace win32
