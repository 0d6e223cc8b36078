// What a run made, told at its end on one line a reader can use: how many
// pages, in which folder as the user named it, the first and last page
// files, their size and the document; and, for a run that ended before the
// book's end, how far it got and why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace host {

// The exit status of a run that a close of a window ended before the book's end.
inline constexpr int kStoppedByClose = 3;

// A window closed in the middle of a run: the program's own, or Notepad's.
enum class ClosedWindow { None, Program, Notepad };

// One run's (one volume's) page folder on the host, and the number of the
// last page file of the book it wrote there (0: none).
struct RunMade {
    std::filesystem::path mediaFolder;
    std::int32_t lastPage = 0;
};

// What the runs of a book made, filled in as they end.
struct BookReport {
    std::vector<RunMade> runs;
    ClosedWindow closed = ClosedWindow::None;
    std::optional<std::uint64_t> planned;  // page files the whole book should make, when counted

    std::uint64_t pagesMade() const;
};

// A size for a reader: bytes below 1000, then kB, MB, GB with one decimal
// (powers of 1000, rounded half up): "812 B", "45.3 kB", "2.4 MB".
std::string sizeText(std::uintmax_t bytes);

// The page files B10000.jpg up to number `lastPage` in `folder`: how many,
// the first's and last's names as spelled on disk, and their bytes.
struct PageFilesMade {
    std::uint64_t count = 0;
    std::string firstName, lastName;
    std::uintmax_t bytes = 0;
};
PageFilesMade pageFilesMade(const std::filesystem::path& folder, std::int32_t lastPage);

// How the report names things: the output folder as the user gave it (empty:
// the current folder) and the document's name.
struct ReportNames {
    std::filesystem::path outAsGiven;
    std::string document;
};

// The folder as the user named the output folder, with the on-disk names
// of DCIM and its media folder: "pages/DCIM/100MEDIA".
std::string shownFolder(const std::filesystem::path& outAsGiven, const std::filesystem::path& mediaFolder);

// "58 pages in pages/DCIM/100MEDIA (B10000.jpg … B10057.jpg), 2.4 MB, from
// sample.txt": the folder in forward slashes.
std::string madeLine(const std::string& folder, const PageFilesMade& made, const std::string& document);

// "stopped after 62 of 1454 pages: the window was closed".
std::string stoppedLine(const BookReport& report);

// Tells `err` what the book's runs made: a line for a single run; with
// volumes a line each and a total. After a close in the middle of a run,
// the stopped line follows.
void tellMade(const BookReport& report, const ReportNames& names, std::ostream& err);

}  // namespace host
