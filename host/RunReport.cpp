/*
 * Turns the last page number of each run into the closing lines for the reader. tellMade scans
 * each run's folder with pageFilesMade and words the result with madeLine, so those counts and
 * sizes are of files on disk. stoppedLine counts from the page numbers in the report instead, so
 * the two can differ when page files are missing.
 */
#include "host/RunReport.h"

#include "host/EarlierPages.h"
#include "host/RunChecks.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr int kFirstPage = 10000;
constexpr const char* kEllipsis = "\xE2\x80\xA6";

std::string pagesText(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

}  // namespace

std::string shownFolder(const fs::path& outAsGiven, const fs::path& mediaFolder) {
    // Only the last two names come from the real path: with "pages" given, /tmp/x/DCIM/100MEDIA is
    // shown as pages/DCIM/100MEDIA, and with nothing given as DCIM/100MEDIA.
    const fs::path tail = mediaFolder.parent_path().filename() / mediaFolder.filename();
    return (outAsGiven.empty() ? tail : outAsGiven / tail).generic_string();
}

std::uint64_t BookReport::pagesMade() const {
    std::uint64_t n = 0;
    for (const RunMade& run : runs) n += host::pagesMade(run.lastPage);
    return n;
}

std::string sizeText(std::uintmax_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " B";
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    // Tenths of the unit, rounded half up; a value that rounds to 1000 of a
    // unit is shown in the next one.
    std::uintmax_t unit = 1000;
    std::size_t u = 0;
    // Whole units and remainder are scaled apart, so that no bytes * 10 can overflow. 45250 in kB:
    // 45 * 10 + (2500 + 500) / 1000 = 453, shown as 45.3.
    auto tenths = [&] { return bytes / unit * 10 + (bytes % unit * 10 + unit / 2) / unit; };
    // 999950 bytes give 10000 tenths of a kB, so the loop moves on and 1.0 MB is shown; 999949
    // give 9999 and stay 999.9 kB. The bound on u stops at EB.
    while (tenths() >= 10000 && u + 1 < std::size(kUnits)) {
        unit *= 1000;
        ++u;
    }
    const std::uintmax_t t = tenths();
    return std::to_string(t / 10) + "." + std::to_string(t % 10) + " " + kUnits[u];
}

PageFilesMade pageFilesMade(const fs::path& folder, std::int32_t lastPage) {
    PageFilesMade made;
    int first = 0, last = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto number = pageNumber(name);
        // A lastPage of 0 lets no file through, since page numbers start at 10000. Files numbered
        // beyond lastPage are not counted as this run's.
        if (!number || *number < kFirstPage || *number > lastPage) continue;
        std::error_code sec;
        if (it->symlink_status(sec).type() != fs::file_type::regular) continue;
        ++made.count;
        made.bytes += it->file_size(sec);
        // A directory is read in no fixed order, so the lowest and highest numbers are tracked; an
        // empty name means none seen yet.
        if (made.firstName.empty() || *number < first) first = *number, made.firstName = name;
        if (made.lastName.empty() || *number > last) last = *number, made.lastName = name;
    }
    return made;
}

std::string madeLine(const std::string& folder, const PageFilesMade& made, const std::string& document) {
    std::string line = made.count == 0 ? "no pages in " + folder : pagesText(made.count) + " in " + folder;
    if (made.count == 1) line += " (" + made.firstName + ")";
    if (made.count > 1) line += " (" + made.firstName + " " + kEllipsis + " " + made.lastName + ")";
    if (made.count > 0) line += ", " + sizeText(made.bytes);
    if (!document.empty()) line += ", from " + document;
    return line;
}

std::string stoppedLine(const BookReport& report) {
    const std::uint64_t made = report.pagesMade();
    // With a plan the noun follows the planned number: "1 of 20 pages".
    std::string line = "stopped after " +
                       (report.planned ? std::to_string(made) + " of " + pagesText(*report.planned) : pagesText(made));
    return line +
           (report.closed == ClosedWindow::Notepad ? ": Notepad's window was closed" : ": the window was closed");
}

void tellMade(const BookReport& report, const ReportNames& names, std::ostream& err) {
    if (report.runs.size() == 1) {
        const RunMade& run = report.runs.front();
        err << "folivex: "
            << madeLine(shownFolder(names.outAsGiven, run.mediaFolder), pageFilesMade(run.mediaFolder, run.lastPage),
                        names.document)
            << "\n";
    } else if (report.runs.size() > 1) {
        PageFilesMade total;
        for (std::size_t k = 0; k < report.runs.size(); ++k) {
            const RunMade& run = report.runs[k];
            const PageFilesMade made = pageFilesMade(run.mediaFolder, run.lastPage);
            total.count += made.count;
            total.bytes += made.bytes;
            err << "folivex: volume " << k + 1 << ": "
                << madeLine(shownFolder(names.outAsGiven, run.mediaFolder), made, {}) << "\n";
        }
        // The runs must be in volume order beneath one DCIM folder: the parent is taken from the
        // first run, and the range of names from the first and last alone.
        const fs::path dcim = report.runs.front().mediaFolder.parent_path();
        const std::string folders = report.runs.front().mediaFolder.filename().string() + " " + kEllipsis + " " +
                                    report.runs.back().mediaFolder.filename().string();
        const fs::path shownDcim = names.outAsGiven.empty() ? dcim.filename() : names.outAsGiven / dcim.filename();
        err << "folivex: " << pagesText(total.count) << " in " << report.runs.size() << " volumes in "
            << shownDcim.generic_string() << " (" << folders << "), " << sizeText(total.bytes) << ", from "
            << names.document << "\n";
    }
    // None has to be ruled out here, as stoppedLine would word it like a closed program window.
    // The line is told even when there are no runs.
    if (report.closed != ClosedWindow::None) err << "folivex: " << stoppedLine(report) << "\n";
}

}  // namespace host
