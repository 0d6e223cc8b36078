// What Windows keeps about a file beyond its bytes: attributes and the three
// times. Attributes and the creation time live in extended attributes where
// the host file system has them; read-only is also the permission bits.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

#include "platform/win32/files/StoredMeta.h"
#include "platform/win32/types/TimeTypes.h"

namespace win32::files {

struct FileTimes {
    std::int64_t creation = 0;  // FILETIME ticks
    std::int64_t lastAccess = 0;
    std::int64_t lastWrite = 0;
};

// Reads what `meta` does not know yet of the file at `path` (links followed).
void fillStored(const std::filesystem::path& path, StoredMeta& meta);
// The Windows attributes and times of a file whose status is `st`; `meta`
// knows both.
DWORD attributesFrom(const StoredMeta& meta, const struct stat& st);
FileTimes timesFrom(const StoredMeta& meta, const struct stat& st);
// Whether a file whose status is `st` holds these attributes already just as
// setAttributes would leave them; `meta` knows its attributes.
bool hasAttributes(const StoredMeta& meta, const struct stat& st, DWORD attributes);
// What a file the machine creates carries, made at `now`.
StoredMeta newFileMeta(std::int64_t now);
// The status's last write, in nanoseconds, of FILETIME ticks set on a file.
std::int64_t lastWriteNanosOf(std::int64_t ticks);

// INVALID_FILE_ATTRIBUTES when the path does not exist.
DWORD attributesOf(const std::filesystem::path& path);
// For an open file or folder; errno tells why when it fails.
bool setAttributes(int fd, DWORD attributes);
// Whether the entry at `path` (no link), whose status is `st`, holds these
// attributes already just as setAttributes would leave them.
bool hasAttributes(const std::filesystem::path& path, const struct stat& st, DWORD attributes);
// For a file descriptor of a file this machine just created; false when the
// file could not keep both (the host file system has no extended attributes).
bool initNewFile(int fd, std::int64_t now);

bool timesOf(const std::filesystem::path& path, FileTimes& times);
// Attributes and times together, from one look at the file.
bool describe(const std::filesystem::path& path, struct stat& st, DWORD& attributes, FileTimes& times);
bool timesOf(int fd, FileTimes& times);
// Null members are left as they are. `creationKept`, when given, tells
// whether the creation time was stored.
bool setTimes(int fd, const std::int64_t* creation, const std::int64_t* lastAccess, const std::int64_t* lastWrite,
              bool* creationKept = nullptr);

FILETIME toFileTime(std::int64_t ticks);
std::int64_t fromFileTime(const FILETIME& ft);

// Windows error code for an errno value; `parentMissing` turns "no such
// file" into "no such path".
DWORD errorFromErrno(int err, bool parentMissing = false);

}  // namespace win32::files
