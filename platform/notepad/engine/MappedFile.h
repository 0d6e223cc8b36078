// A file mapped read-only into memory. Pages come in only as they are
// touched, so opening a large file costs nothing until it is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/notepad/engine/FileStamp.h"
#include "platform/notepad/engine/MappingGuard.h"
#include "platform/win32/Result.h"

namespace notepad {

class MappedFile {
public:
    // The mapped file, or a message naming the path when it cannot be mapped.
    static win32::Result<std::unique_ptr<MappedFile>> open(const std::filesystem::path& path);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // nullptr for an empty file. Should the file be cut short while it is
    // mapped, the bytes past its new end read as zeros and change() tells.
    const std::uint8_t* data() const { return data_; }
    std::uint64_t size() const { return size_; }

    // How the file differs from what was mapped, or nothing while it is the
    // same: one stat call, cheap enough for every page but not for every byte.
    std::optional<FileChange> change() const;
    const FileStamp& stamp() const { return stamp_; }

private:
    MappedFile(const std::uint8_t* data, std::uint64_t size, std::filesystem::path path, const FileStamp& stamp);

    const std::uint8_t* data_;
    std::uint64_t size_;
    std::filesystem::path path_;
    FileStamp stamp_;
    std::unique_ptr<MappingGuard> guard_;
};

}  // namespace notepad
