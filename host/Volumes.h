// Books longer than one run: counting their pages before a run, checking the
// output folder has room, and cutting them into volumes of at most one run's pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Texts.h"
#include "host/Session.h"
#include "platform/notepad/engine/FileStamp.h"
#include "platform/win32/Result.h"

namespace notepad {
class Document;
}

namespace host {

// The capture run's pass limit: a run makes no more pages.
constexpr std::uint64_t kPagesPerRun = app::texts::kMaxPasses;

struct BookPlan {
    std::uint64_t pages = 0;  // screenfuls the book needs (counted to the end only when asked)
    bool counted = false;
    std::vector<std::uint64_t> starts;            // byte offset in the file of each volume's first line
    std::vector<std::uint64_t> ends;              // and where its text ends (volumeEnds)
    std::vector<std::u16string> chapters;         // the chapter heading in force at each volume's start
    std::uint64_t pagesPerVolume = kPagesPerRun;  // screenfuls of every volume but the last
    notepad::FileStamp stamp;                     // the document as it was counted
    std::optional<notepad::FileChange> change;    // the document changed while it was counted
};

// Lays the document out as the Notepad stand-in shows it during a run, or
// says why the document could not be opened to count it.
win32::Result<BookPlan> planBook(const SessionConfig& config, bool countAll);
// The same on the machine current in this thread, made ready for `config`
// (prepareMachine), which several plans may share.
win32::Result<BookPlan> planOnMachine(const SessionConfig& config, bool countAll);

// Where each volume's text ends: before the next one's first line, without
// the line break that ends its own last line, so that a volume does not end
// in an empty line of its own (one screenful more than the book has there).
std::vector<std::uint64_t> volumeEnds(const notepad::Document& doc, const std::vector<std::uint64_t>& starts);

// The page files one run leaves for a book of `pages` screenfuls: one for
// each (the copies of the last page that end the run are removed), at
// least one, at most one run's worth.
std::uint64_t pageFilesFor(std::uint64_t pages);

// One run's page folder (DIR/DCIM/100MEDIA, or a volume's 1NNMEDIA) and the
// page files it writes there.
struct PageFolder {
    std::filesystem::path mediaFolder;
    std::uint64_t files = 0;
    notepad::PageSize page;  // the pages' size, which their files' sizes follow
    int quality = 90;        // and their JPEG quality
};

// Bytes free to the user on the file system holding `folder`, or why they
// cannot be told.
using FreeSpace = std::function<win32::Result<std::uintmax_t>(const std::filesystem::path& folder)>;
win32::Result<std::uintmax_t> hostFreeSpace(const std::filesystem::path& folder);

// Whether the runs can write their pages, or why not. On each file system
// the pages go to, the free bytes and those of the earlier page files the
// runs replace must hold the new pages, one bitmap and one JPEG written
// beside its page before it takes the page's place.
win32::Result<void> checkRoom(const std::vector<PageFolder>& runs, const FreeSpace& freeSpace = hostFreeSpace);

// Volume k goes into DCIM/1NNMEDIA, the folder numbers picture viewers read,
// so a whole book lies in one DCIM in order; 999MEDIA is the last of them.
constexpr std::size_t kMaxVolumes = 900;
std::string volumeFolderName(std::size_t index);  // "100MEDIA", "101MEDIA", ...
// Whether a book of `volumes` volumes can go onto one card, or why not.
win32::Result<void> checkVolumes(std::size_t volumes);

}  // namespace host
