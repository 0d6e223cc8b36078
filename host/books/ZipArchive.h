// A zip container, read entry by entry, never the archive in memory; every
// entry is bounded in what it may inflate to, whatever its header claims.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/Result.h"

struct zip;
struct zip_file;

namespace host::books {

class ZipEntry;

class ZipArchive {
public:
    static win32::Result<ZipArchive> open(const std::string& path);
    // A zip held in memory, which the caller keeps while the archive is open.
    static win32::Result<ZipArchive> fromBytes(const void* data, std::size_t size);
    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    std::uint64_t count() const;
    std::string name(std::uint64_t index) const;
    // The entry of that exact name; then one that differs only in letter case.
    std::optional<std::uint64_t> find(std::string_view name) const;

    // The size the archive's directory gives the entry once inflated, when it gives one.
    std::optional<std::uint64_t> declaredSize(std::uint64_t index) const;
    // What the entry inflates to, as far as can be told before it is read:
    // a size the directory declares past `limit` is refused; one its
    // compressed bytes could not have come from (fewer than they are) is not
    // believed, and the entry is inflated now, only counted, to `limit` at most.
    win32::Result<std::uint64_t> checkSize(std::uint64_t index, std::uint64_t limit) const;

    // Reads the entry as it inflates, refused past `limit` bytes.
    win32::Result<ZipEntry> entry(std::uint64_t index, std::uint64_t limit) const;
    // The whole entry, for the small ones (the package files).
    win32::Result<std::string> read(std::uint64_t index, std::uint64_t limit) const;

private:
    explicit ZipArchive(zip* archive) : archive_(archive) {}
    zip* archive_ = nullptr;
};

class ZipEntry {
public:
    ZipEntry(ZipEntry&&) noexcept;
    ~ZipEntry();

    // Up to `size` bytes into `buffer`: the count, 0 at the end, or -1 with
    // error() telling why (a broken entry, or one larger than its bound).
    int read(char* buffer, int size);
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }
    std::uint64_t bytesRead() const { return read_; }

private:
    friend class ZipArchive;
    ZipEntry(zip_file* file, std::string name, std::uint64_t limit)
        : file_(file), name_(std::move(name)), limit_(limit) {}
    zip_file* file_ = nullptr;
    std::string name_;
    std::uint64_t limit_ = 0;
    std::uint64_t read_ = 0;
    std::string error_;
};

// "512 MiB", for the messages about bounds.
std::string sizeText(std::uint64_t bytes);

}  // namespace host::books
