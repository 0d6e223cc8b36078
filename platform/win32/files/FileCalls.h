// What the machine's file functions share: a path as the caller gave it and
// where it leads, the failures they report (which file, and why), and the
// folder a change lands in. Each function resolves, checks and hands over
// to the path's host folder (HostFolder.h).
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/files/StoredMeta.h"
#include "platform/win32/types/BaseTypes.h"

namespace win32::files {

struct Target {
    std::u16string windows;
    std::optional<DriveTable::Resolved> resolved;
};

Target resolveAnsi(Machine& m, const char* path);

// Fails the call with `code`.
BOOL fail(DWORD code);
// Fails the call and tells the machine which file and why, for the error
// message the program's run-time error will carry.
BOOL failOn(Machine& m, DWORD code, const std::u16string& windowsPath, const std::string& hostPath, std::string reason);
BOOL failOn(Machine& m, DWORD code, const Target& t, int err);
// The path's file or folder is missing: says which part of the way is.
BOOL failMissing(Machine& m, const Target& t);

// The folder a change lands in, or null after failing the call: a path
// under no drive, a missing folder, a link on the way, a drive's own folder.
HostFolder* folderFor(Machine& m, const Target& t);

// Under the permission switch, a folder without its write bit refuses new
// and removed entries, and a file without it refuses changes, even to root.
bool deniedByPermissions(Machine& m, HostFolder& folder, const struct stat* entry);

// What the machine keeps of the file `host` (whose status is `st`, the entry
// `name` in `folder` when that is at hand): from what the folder remembers
// while that holds, else read and remembered.
StoredMeta storedMeta(HostFolder* folder, const std::string& name, const std::string& host, const struct stat& st,
                      bool attributesOnly = false);

// Reasons the machine gives for refusing a change itself.
inline constexpr const char* kIsFolder = "it is a folder";
inline constexpr const char* kIsLink = "it is a symbolic link, and nothing is written through links";
inline constexpr const char* kIsReadOnly = "it is read-only";
inline constexpr const char* kExists = "it exists already";
inline constexpr const char* kNotPlain = "it is not a plain file (a pipe, a device or a socket)";
inline constexpr const char* kTakenMeanwhile = "something else took the name meanwhile, and it is left as it is";
inline constexpr const char* kReplacedMeanwhile =
    "something else was put in its place meanwhile, and it is left as it is";
inline constexpr const char* kOnlyNewFiles =
    "it was there before it was opened, and only files made new by their opening are written";

}  // namespace win32::files
