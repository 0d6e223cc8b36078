/*
 * Opens zip archives from a path or from memory through libzip and hands out entries that inflate
 * piece by piece under a byte limit. An archive looks an entry up by name to get an index, and
 * that index goes to the size check, the streaming open or the whole read. The size check and the
 * whole read both go through the streaming open, so the running count kept by the entry's own read
 * enforces the limit for them too. Failures come back as message text instead of exceptions raised
 * here.
 */
#include "host/books/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace host::books {

namespace {

std::string errorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string before the fini call, which frees the text libzip hands out.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters: tolower is undefined for negative values, which bytes above 127
               // become where char is signed.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string sizeText(std::uint64_t bytes) {
    // Only exact multiples are shortened: 536870912 gives "512 MiB", while 1572864 stays "1572864
    // bytes". The first test keeps 0 from reading as "0 MiB".
    if (bytes >= (1ULL << 20) && bytes % (1ULL << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

win32::Result<ZipArchive> ZipArchive::open(const std::string& path) {
    int code = 0;
    // The consistency check compares the central directory with the entries'
    // own headers, where a cut or doctored archive shows.
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) return win32::Failure{"not a readable zip archive (" + errorText(code) + ")"};
    return ZipArchive(archive);
}

win32::Result<ZipArchive> ZipArchive::fromBytes(const void* data, std::size_t size) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the data, which stays the caller's.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (source == nullptr) {
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return win32::Failure{"not a readable zip archive (" + why + ")"};
    }
    zip* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        // A successful open takes the source over; after a failed one it is still ours to free.
        zip_source_free(source);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return win32::Failure{"not a readable zip archive (" + why + ")"};
    }
    zip_error_fini(&error);
    return ZipArchive(archive);
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept : archive_(std::exchange(other.archive_, nullptr)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    // The old archive passes to the other object, whose destructor closes it.
    std::swap(archive_, other.archive_);
    return *this;
}

ZipArchive::~ZipArchive() {
    // Discard closes without writing anything back; a moved-from object holds null and is skipped.
    if (archive_ != nullptr) zip_discard(archive_);
}

std::uint64_t ZipArchive::count() const {
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

std::string ZipArchive::name(std::uint64_t index) const {
    const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
    return name == nullptr ? std::string() : std::string(name);
}

std::optional<std::uint64_t> ZipArchive::find(std::string_view name) const {
    const zip_int64_t exact = zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_ENC_GUESS);
    if (exact >= 0) return static_cast<std::uint64_t>(exact);
    // Reached only when no exact match exists; among names differing in case, the lowest index
    // wins.
    for (std::uint64_t i = 0, n = count(); i < n; ++i)
        if (sameIgnoringCase(this->name(i), name)) return i;
    return std::nullopt;
}

namespace {

std::string tooLarge(const std::string& entryName, std::uint64_t size, std::uint64_t limit) {
    return "its entry " + entryName + " inflates to " + std::to_string(size) + " bytes, more than the " +
           sizeText(limit) + " a part of a book may have";
}

}  // namespace

win32::Result<std::uint64_t> ZipArchive::checkSize(std::uint64_t index, std::uint64_t limit) const {
    zip_stat_t st;
    zip_stat_init(&st);
    // An unknown size is reported as 0, not as a failure, so 0 does not prove the entry empty.
    if (zip_stat_index(archive_, index, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) return std::uint64_t{0};
    if (st.size > limit) return win32::Failure{tooLarge(name(index), st.size, limit)};
    // Stored or deflated, bytes grow by a few per block at most when packed.
    const bool believable = (st.valid & ZIP_STAT_COMP_SIZE) == 0 || st.comp_size <= st.size + st.size / 1000 + 1024;
    if (believable) return static_cast<std::uint64_t>(st.size);
    auto opened = entry(index, limit);
    if (!opened) return win32::Failure{opened.error()};
    char buffer[1 << 16];
    // The buffer's content is dropped; the entry keeps the count, and passing the limit ends the
    // loop with -1.
    for (int got; (got = opened->read(buffer, sizeof buffer)) != 0;)
        if (got < 0) return win32::Failure{opened->error()};
    return opened->bytesRead();
}

win32::Result<ZipEntry> ZipArchive::entry(std::uint64_t index, std::uint64_t limit) const {
    const std::string entryName = name(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, index, 0, &st) != 0)
        return win32::Failure{"its entry " + entryName + " cannot be read (" + zip_strerror(archive_) + ")"};
    // Refuses early, before anything is inflated. An entry without a declared size passes here and
    // is held to the limit while being read.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limit) return win32::Failure{tooLarge(entryName, st.size, limit)};
    zip_file* file = zip_fopen_index(archive_, index, 0);
    if (file == nullptr)
        return win32::Failure{"its entry " + entryName + " cannot be read (" + zip_strerror(archive_) + ")"};
    return ZipEntry(file, entryName, limit);
}

win32::Result<std::string> ZipArchive::read(std::uint64_t index, std::uint64_t limit) const {
    auto opened = entry(index, limit);
    if (!opened) return win32::Failure{opened.error()};
    std::string bytes;
    char buffer[1 << 14];
    for (int got; (got = opened->read(buffer, sizeof buffer)) != 0;) {
        // A failure discards what was gathered, so callers never get a partial entry.
        if (got < 0) return win32::Failure{opened->error()};
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

// Nulling the source's handle leaves one owner to close it; the count moves along, so the limit
// still covers the bytes already read.
ZipEntry::ZipEntry(ZipEntry&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), name_(std::move(other.name_)), limit_(other.limit_),
      read_(other.read_), error_(std::move(other.error_)) {}

ZipEntry::~ZipEntry() {
    if (file_ != nullptr) zip_fclose(file_);
}

int ZipEntry::read(char* buffer, int size) {
    // Errors are sticky: after one failure, each later call returns -1 with the same message.
    if (!error_.empty()) return -1;
    const zip_int64_t got = zip_fread(file_, buffer, static_cast<zip_uint64_t>(size));
    if (got < 0) {
        error_ = "its entry " + name_ + " is broken (" + zip_file_strerror(file_) + ")";
        return -1;
    }
    read_ += static_cast<std::uint64_t>(got);
    // The header's size may lie; what counts is what comes out.
    if (read_ > limit_) {
        error_ = "its entry " + name_ + " inflates past the " + sizeText(limit_) + " a part of a book may have";
        return -1;
    }
    return static_cast<int>(got);
}

}  // namespace host::books
