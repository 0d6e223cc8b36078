// Maps Windows paths of the emulated machine onto host paths.
#pragma once

#include <filesystem>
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

class DriveTable {
public:
    // Makes the Windows folder or file `windowsPath` stand for the host path.
    // The longest mounted prefix wins; paths under no mount do not exist.
    void mount(std::u16string_view windowsPath, const std::filesystem::path& hostPath);
    void clear();

    struct Resolved {
        std::filesystem::path host;  // host path, existing components in their on-disk spelling
        bool exists = false;         // the whole path exists on the host
        bool parentExists = false;   // every component but the last exists, as folders
    };

    // Resolves each component without regard to letter case, keeping the
    // on-disk spelling of those that exist. Empty when the path is invalid
    // or lies under no mount.
    std::optional<Resolved> resolve(std::u16string_view windowsPath) const;

private:
    struct Mount {
        WindowsPath at;
        std::filesystem::path host;
    };
    std::vector<Mount> mounts_;
};

// Case-insensitive comparison of UTF-16 names the way the machine's file
// system compares them (Latin and Cyrillic letters fold).
bool namesEqualIgnoreCase(std::u16string_view a, std::u16string_view b);
char16_t foldCase(char16_t c);

}  // namespace win32
