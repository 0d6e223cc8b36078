#include "host/Volumes.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/notepad/Pagination.h"
#include "platform/notepad/engine/Decoder.h"
#include "platform/notepad/engine/Document.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/CodePage.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// A generous size for one JPEG page of text, and the bitmap a page is first
// written as.
constexpr std::uintmax_t kBytesPerPage = 48 * 1024;
constexpr std::uintmax_t kBitmapBytes = 230454;

}  // namespace

BookPlan planBook(const SessionConfig& config, bool countAll) {
    BookPlan plan;
    std::string error;
    const auto doc = notepad::Document::open(config.document, error);
    if (!doc) return plan;
    // The layout measures with the machine's fonts, as Notepad does.
    win32::MachineScope scope;
    prepareMachine(scope.machine(), config);
    const notepad::Pagination p =
        notepad::paginate(*doc, config.notepad, kPagesPerRun, kPagesPerRun, countAll);
    plan.pages = p.pages;
    plan.counted = p.counted;
    plan.starts = p.starts;
    return plan;
}

std::optional<std::string> checkRoom(const fs::path& outDir, std::uint64_t pages, std::uintmax_t extraBytes) {
    struct statvfs st {};
    if (::statvfs(outDir.c_str(), &st) != 0) return std::string("cannot tell its free space: ") + std::strerror(errno);
    const std::uintmax_t free = static_cast<std::uintmax_t>(st.f_bavail) * st.f_frsize;
    const std::uintmax_t needed = pages * kBytesPerPage + kBitmapBytes + extraBytes;
    if (free >= needed) return std::nullopt;
    char text[160];
    std::snprintf(text, sizeof text, "it has %.1f MiB free and %llu pages need about %.1f MiB",
                  static_cast<double>(free) / 1048576.0, static_cast<unsigned long long>(pages),
                  static_cast<double>(needed) / 1048576.0);
    return std::string(text);
}

bool writeVolumeText(const fs::path& document, std::uint64_t begin, std::optional<std::uint64_t> end,
                     const fs::path& target, std::string& error) {
    const auto doc = notepad::Document::open(document, error);
    if (!doc) return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    std::string chunk = "\xEF\xBB\xBF";
    notepad::Decoder d(*doc, begin);
    notepad::DecodedChar c{};
    const std::uint64_t stop = end.value_or(doc->size());
    while (d.offset() < stop && d.next(c)) {
        win32::appendUtf8(chunk, c.codePoint);
        if (chunk.size() >= (1u << 16)) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    out.close();
    if (!out) {
        error = "cannot write " + target.string() + ": " + std::strerror(errno);
        std::error_code ec;
        fs::remove(target, ec);
        return false;
    }
    return true;
}

std::string volumeFolderName(std::size_t index) {
    char name[16];
    std::snprintf(name, sizeof name, "vol%02zu", index + 1);
    return name;
}

}  // namespace host
