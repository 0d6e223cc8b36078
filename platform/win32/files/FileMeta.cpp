/*
 * Translates between a Linux file's status and extended attributes and the attributes, times and
 * error codes a Windows program expects. Reading goes in two steps: fillStored fetches the stored
 * values a StoredMeta doesn't know yet, then attributesFrom and timesFrom combine them with a stat
 * result without touching the file. Writing goes through an open descriptor, where read-only lands
 * in the permission bits as well as in the stored value. Times travel as 64-bit counts of 100
 * nanoseconds.
 */
#include "platform/win32/files/FileMeta.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/kernel/Clock.h"
#include "platform/win32/types/ErrorCodes.h"
#include "platform/win32/types/FileTypes.h"

namespace win32::files {

namespace {

// The values are raw bytes, four for the attributes and eight for the creation time, and readers
// accept only that exact size. Changing a name or a width makes files written earlier read as if
// nothing were stored.
constexpr const char* kAttrName = "user.folivex.attributes";
constexpr const char* kCreatedName = "user.folivex.created";
// The directory and normal flags stay out because attributesFrom derives them.
constexpr DWORD kStoredMask =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

std::int64_t ticksOf(const struct timespec& ts) {
    // The division drops what is finer than a tick: 123456789 ns becomes 1234567 ticks, which
    // timespecOf turns back into 123456700 ns.
    return Clock::kUnixEpoch + static_cast<std::int64_t>(ts.tv_sec) * Clock::kTicksPerSecond + ts.tv_nsec / 100;
}

struct timespec timespecOf(std::int64_t ticks) {
    const Clock::UnixTime u = Clock::toUnix(ticks);
    struct timespec ts {};
    ts.tv_sec = static_cast<time_t>(u.seconds);
    ts.tv_nsec = static_cast<long>(u.ticks * 100);
    return ts;
}

void fillFromStat(const struct stat& st, FileTimes& t) {
    t.lastAccess = ticksOf(st.st_atim);
    t.lastWrite = ticksOf(st.st_mtim);
    t.creation = t.lastWrite;
}

}  // namespace

void fillStored(const std::filesystem::path& path, StoredMeta& meta) {
    if (!meta.knowsAttributes) {
        DWORD stored = 0;
        // A missing attribute, a failed call and a value of another size all count as none stored.
        // knowsAttributes is set even then, so the same StoredMeta doesn't ask the host again.
        meta.hasAttributes =
            ::getxattr(path.c_str(), kAttrName, &stored, sizeof stored) == static_cast<ssize_t>(sizeof stored);
        meta.attributes = meta.hasAttributes ? stored : 0;
        meta.knowsAttributes = true;
    }
    if (!meta.knowsCreation) {
        std::int64_t created = 0;
        meta.hasCreation =
            ::getxattr(path.c_str(), kCreatedName, &created, sizeof created) == static_cast<ssize_t>(sizeof created);
        meta.creation = meta.hasCreation ? created : 0;
        meta.knowsCreation = true;
    }
}

DWORD attributesFrom(const StoredMeta& meta, const struct stat& st) {
    DWORD a = 0;
    const DWORD stored = meta.attributes;
    if (S_ISDIR(st.st_mode)) {
        a |= FILE_ATTRIBUTE_DIRECTORY;
        if (meta.hasAttributes) a |= stored & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    } else {
        // A stored 0 differs from nothing stored: 0 on a writable file ends as
        // FILE_ATTRIBUTE_NORMAL below, while a file without the extended attribute counts as
        // archive.
        a |= meta.hasAttributes ? (stored & kStoredMask) : FILE_ATTRIBUTE_ARCHIVE;
    }
    // The permission bits decide read-only, so the host's view and ours agree.
    if (!S_ISDIR(st.st_mode)) {
        // A stored hidden plus read-only (3) on a file with mode 0644 gives hidden alone (2),
        // because the owner may write.
        if ((st.st_mode & S_IWUSR) == 0) {
            a |= FILE_ATTRIBUTE_READONLY;
        } else {
            a &= ~FILE_ATTRIBUTE_READONLY;
        }
    }
    if (a == 0) a = FILE_ATTRIBUTE_NORMAL;
    return a;
}

FileTimes timesFrom(const StoredMeta& meta, const struct stat& st) {
    FileTimes times;
    fillFromStat(st, times);
    if (meta.hasCreation) times.creation = meta.creation;
    return times;
}

// Mirrors what initNewFile stores, so the two must change together.
StoredMeta newFileMeta(std::int64_t now) {
    StoredMeta meta;
    meta.knowsAttributes = meta.hasAttributes = true;
    meta.attributes = FILE_ATTRIBUTE_ARCHIVE;
    meta.knowsCreation = meta.hasCreation = true;
    meta.creation = now;
    return meta;
}

// Uses the same conversion as setTimes and the same sum as Stamp::of, so the result has the form
// Stamp::lastWriteNanos holds.
std::int64_t lastWriteNanosOf(std::int64_t ticks) {
    const struct timespec ts = timespecOf(ticks);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

DWORD attributesOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    StoredMeta meta;
    // Claiming to know the creation time makes fillStored skip that read.
    meta.knowsCreation = true;
    fillStored(path, meta);
    return attributesFrom(meta, st);
}

bool describe(const std::filesystem::path& path, struct stat& st, DWORD& attributes, FileTimes& times) {
    if (::stat(path.c_str(), &st) != 0) return false;
    StoredMeta meta;
    fillStored(path, meta);
    attributes = attributesFrom(meta, st);
    times = timesFrom(meta, st);
    return true;
}

bool hasAttributes(const std::filesystem::path& path, const struct stat& st, DWORD attributes) {
    StoredMeta meta;
    meta.knowsCreation = true;
    fillStored(path, meta);
    return hasAttributes(meta, st, attributes);
}

// The test mirrors setAttributes. Read-only needs all three write bits clear, so mode 0464 fails
// although attributesFrom calls it read-only; writable needs only the owner's bit. With nothing
// stored the answer is false even if the mode fits, since setAttributes would still try to store a
// value.
bool hasAttributes(const StoredMeta& meta, const struct stat& st, DWORD attributes) {
    if (!meta.hasAttributes) return false;
    const DWORD stored = meta.attributes;
    if (stored != (attributes & kStoredMask)) return false;
    if (S_ISDIR(st.st_mode)) return true;
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    return readOnly ? (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 : (st.st_mode & S_IWUSR) != 0;
}

bool setAttributes(int fd, DWORD attributes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    const DWORD stored = attributes & kStoredMask;
    // Without extended attributes only read-only survives.
    ::fsetxattr(fd, kAttrName, &stored, sizeof stored, 0);
    if (!S_ISDIR(st.st_mode)) {
        mode_t mode = st.st_mode & 07777;
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            // Read-only drops all write bits, but clearing it gives back only the owner's: 0664
            // becomes 0444 and later 0644.
            mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
        } else {
            mode |= S_IWUSR;
        }
        if (mode != (st.st_mode & 07777) && ::fchmod(fd, mode) != 0) return false;
    }
    return true;
}

bool initNewFile(int fd, std::int64_t now) {
    const DWORD stored = FILE_ATTRIBUTE_ARCHIVE;
    const bool attributes = ::fsetxattr(fd, kAttrName, &stored, sizeof stored, 0) == 0;
    // The creation time is written before the first result is tested, so one failed write doesn't
    // prevent the other.
    return ::fsetxattr(fd, kCreatedName, &now, sizeof now, 0) == 0 && attributes;
}

bool timesOf(const std::filesystem::path& path, FileTimes& times) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    fillFromStat(st, times);
    std::int64_t created = 0;
    if (::getxattr(path.c_str(), kCreatedName, &created, sizeof created) == static_cast<ssize_t>(sizeof created))
        times.creation = created;
    return true;
}

bool timesOf(int fd, FileTimes& times) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    fillFromStat(st, times);
    std::int64_t created = 0;
    if (::fgetxattr(fd, kCreatedName, &created, sizeof created) == static_cast<ssize_t>(sizeof created))
        times.creation = created;
    return true;
}

bool setTimes(int fd, const std::int64_t* creation, const std::int64_t* lastAccess, const std::int64_t* lastWrite,
              bool* creationKept) {
    bool ok = true;
    // A creation time that could not be stored shows only in creationKept; the return value speaks
    // for futimens alone.
    const bool kept = creation != nullptr && ::fsetxattr(fd, kCreatedName, creation, sizeof *creation, 0) == 0;
    if (creationKept != nullptr) *creationKept = kept;
    if (lastAccess != nullptr || lastWrite != nullptr) {
        struct timespec ts[2];
        ts[0].tv_sec = 0;
        // UTIME_OMIT leaves a time passed as null untouched while the other one is set.
        ts[0].tv_nsec = UTIME_OMIT;
        ts[1] = ts[0];
        if (lastAccess != nullptr) ts[0] = timespecOf(*lastAccess);
        if (lastWrite != nullptr) ts[1] = timespecOf(*lastWrite);
        ok = ::futimens(fd, ts) == 0;
    }
    return ok;
}

FILETIME toFileTime(std::int64_t ticks) {
    const auto u = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32)};
}

std::int64_t fromFileTime(const FILETIME& ft) {
    // Widened before the shift, as a 32-bit value can't be shifted by 32. High 1 and low 2 give
    // 4294967298.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

DWORD errorFromErrno(int err, bool parentMissing) {
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return parentMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EIO:
        return ERROR_WRITE_FAULT;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    // openBeneath reports a symbolic link on the way as ELOOP.
    case ELOOP:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

}  // namespace win32::files
