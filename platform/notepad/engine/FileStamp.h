// What a file was when it was opened, so that a change made to it by someone
// else later (rewritten, cut short, grown, replaced, deleted) can be told.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace notepad {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;

    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(int fd);  // of an open file
std::optional<FileStamp> stampOf(const std::filesystem::path& path);

// How a file differs from the stamp it had.
struct FileChange {
    std::uint64_t sizeBefore = 0;
    std::optional<std::uint64_t> sizeNow;  // none: no file at the path any more
    bool replaced = false;                 // another file stands at the path
    bool unreadable = false;               // its bytes could no longer be read, size and times unchanged
};

// How `now` differs from `before`, or nothing when it does not.
std::optional<FileChange> changeBetween(const FileStamp& before, const FileStamp& now);

// Compares the file at `path` with `before`: one stat call, nothing read.
// While the file is open or mapped its inode cannot be reused, so the same
// inode at the path is the same file.
std::optional<FileChange> changeSince(const FileStamp& before, const std::filesystem::path& path);

}  // namespace notepad
