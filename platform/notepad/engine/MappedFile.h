// A file mapped read-only into memory. Pages come in only as they are
// touched, so opening a large file costs nothing until it is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace notepad {

class MappedFile {
public:
    // nullptr and a message naming the path when the file cannot be mapped.
    static std::unique_ptr<MappedFile> open(const std::filesystem::path& path, std::string& error);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // nullptr for an empty file.
    const std::uint8_t* data() const { return data_; }
    std::uint64_t size() const { return size_; }

private:
    MappedFile(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}

    const std::uint8_t* data_;
    std::uint64_t size_;
};

}  // namespace notepad
