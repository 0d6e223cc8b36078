/*
 * Reduces a stat result to a few numbers and compares two such stamps to tell whether and how a
 * file has changed. File contents are not read.
 */
#include "platform/notepad/engine/FileStamp.h"

#include <sys/stat.h>

namespace notepad {

namespace {

FileStamp fromStat(const struct stat& st) {
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> stampOf(int fd) {
    struct stat st {};
    // errno is left as fstat set it; MappedFile::open reads it for its message.
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return fromStat(st);
}

std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return fromStat(st);
}

std::optional<FileChange> changeBetween(const FileStamp& before, const FileStamp& now) {
    if (now == before) return std::nullopt;
    // A different device or inode means another file, even at equal size. The last flag stays
    // false here; MappedFile::change() sets it when a read has faulted.
    return FileChange{before.size, now.size, now.device != before.device || now.inode != before.inode, false};
}

std::optional<FileChange> changeSince(const FileStamp& before, const std::filesystem::path& path) {
    const std::optional<FileStamp> now = stampOf(path);
    if (!now) return FileChange{before.size, std::nullopt, false, false};  // deleted, or its folder gone
    return changeBetween(before, *now);
}

}  // namespace notepad
