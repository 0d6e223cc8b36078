#include "host/Volumes.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/notepad/Pagination.h"
#include "platform/notepad/engine/Document.h"
#include "platform/win32/Machine.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// A generous size for one 320 x 240 JPEG page of text at quality 90 (dense
// small text makes about 45 KiB); larger pages take more in proportion to
// their area.
constexpr std::uintmax_t kBytesPerPage = 48 * 1024;

// A page's bytes at a quality, in hundredths of its bytes at 90, read off
// the sample's pages at these qualities and rounded up; in between, on the
// line that joins two of them.
struct QualityCost {
    int quality;
    std::uintmax_t percent;
};
constexpr QualityCost kQualityCost[] = {{1, 15},  {10, 24}, {20, 34}, {30, 41},  {40, 48},  {50, 53},
                                        {60, 59}, {70, 67}, {80, 78}, {90, 100}, {95, 128}, {100, 193}};

std::uintmax_t percentOfQuality90(int quality) {
    const QualityCost* hi = std::begin(kQualityCost);
    while (hi + 1 != std::end(kQualityCost) && hi->quality < quality) ++hi;
    if (hi == std::begin(kQualityCost) || hi->quality <= quality) return hi->percent;
    const QualityCost* lo = hi - 1;
    const auto span = static_cast<std::uintmax_t>(hi->quality - lo->quality);
    const auto past = static_cast<std::uintmax_t>(quality - lo->quality);
    return lo->percent + ((hi->percent - lo->percent) * past + span - 1) / span;
}

std::uintmax_t jpegBytesFor(const notepad::PageSize& page, int quality) {
    const auto area = static_cast<std::uintmax_t>(page.width) * static_cast<std::uintmax_t>(page.height);
    const std::uintmax_t atQuality90 = (kBytesPerPage * area + 320 * 240 - 1) / (320 * 240);
    return (atQuality90 * percentOfQuality90(quality) + 99) / 100;
}

// The bitmap a page is first written as.
std::uintmax_t bitmapBytesFor(const notepad::PageSize& page) {
    // Rows of 3 bytes a pixel are padded to a multiple of 4: a width of 321 gives 963, padded to
    // 964.
    const auto stride = (static_cast<std::uintmax_t>(page.width) * 3 + 3) & ~std::uintmax_t{3};
    return 54 + stride * static_cast<std::uintmax_t>(page.height);
}
constexpr std::uint64_t kFirstPage = 10000;

// The folder nearest to `path` that exists: where its files will be made.
fs::path deepestExisting(fs::path path) {
    // Stops also at a path that is its own parent, such as the root, or has none, so the loop ends
    // even when nothing exists.
    std::error_code ec;
    while (!fs::exists(path, ec) && path.has_parent_path() && path != path.parent_path()) path = path.parent_path();
    return path;
}

// Bytes of the regular files among B10000.jpg ... that a run of `files` pages replaces.
std::uintmax_t replacedBytes(const fs::path& media, std::uint64_t files) {
    std::uintmax_t bytes = 0;
    std::string name = media.string() + "/B";
    const std::size_t stem = name.size();
    for (std::uint64_t i = 0; i < files; ++i) {
        name.resize(stem);
        name += std::to_string(kFirstPage + i) + ".jpg";
        struct stat st {};
        // lstat does not follow links, so a linked page adds nothing; a missing page is skipped
        // too.
        if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) bytes += static_cast<std::uintmax_t>(st.st_size);
    }
    return bytes;
}

double mebibytes(std::uintmax_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

}  // namespace

// Each end but the last is the next start, less one line break right before it: CR LF, LF or CR.
// With starts 0 and 100, a size of 250 and CR LF at 98 and 99, the ends are 98 and 250.
std::vector<std::uint64_t> volumeEnds(const notepad::Document& doc, const std::vector<std::uint64_t>& starts) {
    const bool wide = doc.wide();
    const std::uint64_t unit = wide ? 2 : 1;
    const std::uint8_t* bytes = doc.bytes();
    // The code unit before `at`, when it is a carriage return or line feed.
    auto breakBefore = [&](std::uint64_t at, char c) {
        // Keeps the look back within the text, whatever lies before it.
        if (at < doc.textBegin() + unit) return false;
        if (!wide) return bytes[at - 1] == static_cast<std::uint8_t>(c);
        // UTF-16 puts the low byte first or second by its byte order; the high byte must be 0, or
        // another character with the same low byte would pass for a break.
        const std::uint8_t lo = doc.encoding() == notepad::Encoding::Utf16Le ? bytes[at - 2] : bytes[at - 1];
        const std::uint8_t hi = doc.encoding() == notepad::Encoding::Utf16Le ? bytes[at - 1] : bytes[at - 2];
        return hi == 0 && lo == static_cast<std::uint8_t>(c);
    };
    std::vector<std::uint64_t> ends;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        std::uint64_t end = k + 1 < starts.size() ? starts[k + 1] : doc.size();
        if (k + 1 < starts.size()) {
            if (breakBefore(end, '\n')) {
                end -= unit;
                if (breakBefore(end, '\r')) end -= unit;
            } else if (breakBefore(end, '\r')) {
                end -= unit;
            }
        }
        ends.push_back(end);
    }
    return ends;
}

win32::Result<BookPlan> planBook(const SessionConfig& config, bool countAll) {
    // The layout measures with the machine's fonts, as Notepad does.
    win32::MachineScope scope;
    prepareMachine(scope.machine(), config);
    return planOnMachine(config, countAll);
}

win32::Result<BookPlan> planOnMachine(const SessionConfig& config, bool countAll) {
    auto doc = notepad::Document::open(config.document, 0, {}, config.notepad.encoding);
    if (!doc) return win32::Failure{doc.error()};
    BookPlan plan;
    plan.stamp = doc->fileStamp();
    // One volume's worth at a time, each on a mapping of its own from its
    // first line on, as its run reads it: the bytes counted are let go of
    // with the mapping, so memory stays flat in the book's size. A book of
    // more volumes than DCIM numbers is known once the count passes the last.
    // The chapter heading in force where the volume being counted starts:
    // the last one of the volumes before, unless its part has its own.
    std::u16string chapter;
    for (;;) {
        const notepad::Pagination p =
            notepad::paginate(*doc, config.notepad, config.page, kPagesPerRun, kPagesPerRun, false);
        // Offsets in the part shown, from its first byte; the plan's are the file's.
        const std::uint64_t base = doc->rangeBegin();
        const std::vector<std::uint64_t> ends = volumeEnds(*doc, p.starts);
        plan.pages += p.pages;
        plan.counted = p.counted;
        plan.change = doc->change();
        plan.starts.push_back(base + p.starts.front());
        plan.ends.push_back(base + ends.front());
        plan.chapters.push_back(chapter);
        if (p.chapters.size() > 1 && !p.chapters[1].empty()) chapter = p.chapters[1];
        const bool more = p.starts.size() > 1;  // text after this volume's
        if (plan.change || !more || !countAll || plan.starts.size() >= kMaxVolumes) {
            if (more) {
                plan.starts.push_back(base + p.starts[1]);
                plan.ends.push_back(base + ends[1]);
                plan.chapters.push_back(chapter);
            }
            break;
        }
        auto next = notepad::Document::open(config.document, base + p.starts[1], {}, config.notepad.encoding);
        if (!next) return win32::Failure{next.error()};
        // Each mapping is stamped as it is opened: one that is not the file
        // counted so far means the book changed between two volumes.
        plan.change = notepad::changeBetween(plan.stamp, next->fileStamp());
        if (plan.change) break;
        doc = std::move(next);
    }
    return plan;
}

std::uint64_t pageFilesFor(std::uint64_t pages) { return std::clamp<std::uint64_t>(pages, 1, kPagesPerRun); }

win32::Result<std::uintmax_t> hostFreeSpace(const fs::path& folder) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return win32::Failure{std::strerror(errno)};
    // f_bavail counts the blocks an unprivileged process may use, in units of f_frsize.
    return static_cast<std::uintmax_t>(st.f_bavail) * st.f_frsize;
}

win32::Result<void> checkRoom(const std::vector<PageFolder>& runs, const FreeSpace& freeSpace) {
    struct Need {
        fs::path probe;  // an existing folder on the file system
        std::uint64_t files = 0;
        std::uintmax_t replaced = 0;
        notepad::PageSize page;
        int quality = 90;
    };
    std::map<std::uint64_t, Need> byDevice;
    for (const PageFolder& run : runs) {
        const fs::path& media = run.mediaFolder;
        const fs::path probe = deepestExisting(media);
        struct stat st {};
        if (::stat(probe.c_str(), &st) != 0)
            return win32::Failure{"cannot tell its free space: " + std::string(std::strerror(errno))};
        Need& need = byDevice[static_cast<std::uint64_t>(st.st_dev)];
        if (need.probe.empty()) need.probe = probe;
        need.files += run.files;
        need.page = run.page;
        need.quality = run.quality;
        need.replaced += replacedBytes(media, run.files);
    }
    for (const auto& [device, need] : byDevice) {
        const win32::Result<std::uintmax_t> free = freeSpace(need.probe);
        if (!free) return win32::Failure{"cannot tell its free space: " + free.error()};
        // Pages are written one at a time, each beside the page it replaces.
        const std::uintmax_t jpeg = jpegBytesFor(need.page, need.quality);
        const std::uintmax_t needed = need.files * jpeg + bitmapBytesFor(need.page) + jpeg;
        if (*free + need.replaced >= needed) continue;
        char text[256];
        std::snprintf(text, sizeof text, "%s%s has %.1f MiB free", byDevice.size() > 1 ? "the file system of " : "",
                      byDevice.size() > 1 ? need.probe.c_str() : "it", mebibytes(*free));
        std::string message = text;
        if (need.replaced > 0) {
            std::snprintf(text, sizeof text, " and %.1f MiB in the earlier pages it would replace",
                          mebibytes(need.replaced));
            message += text;
        }
        std::snprintf(text, sizeof text, ", and %llu page files need about %.1f MiB",
                      static_cast<unsigned long long>(need.files), mebibytes(needed));
        return win32::Failure{message + text};
    }
    return {};
}

std::string volumeFolderName(std::size_t index) {
    char name[16];
    // Index 0 gives 100MEDIA, index 7 gives 107MEDIA.
    std::snprintf(name, sizeof name, "%zuMEDIA", 100 + index);
    return name;
}

win32::Result<void> checkVolumes(std::size_t volumes) {
    if (volumes <= kMaxVolumes) return {};
    return win32::Failure{std::to_string(volumes) + " volumes of " + std::to_string(kPagesPerRun) +
                          ", and DCIM numbers " + std::to_string(kMaxVolumes) + " folders at most, " +
                          volumeFolderName(0) + " to " + volumeFolderName(kMaxVolumes - 1)};
}

}  // namespace host
