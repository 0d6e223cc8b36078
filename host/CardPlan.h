// A card of books: several documents in one run, one DCIM. What each book
// needs of the others is settled before any book is made: its page folders
// follow those of the book before it (100MEDIA, 101MEDIA ...), and its first
// page is dated one date step after the last page of the book before, so
// that name order, folder order and date order agree across the card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Session.h"
#include "host/Volumes.h"
#include "platform/win32/Result.h"
#include "platform/win32/kernel/WorkAhead.h"

namespace host {

// The most books made at the same time (-j): the stop signals keep as many
// page folders to clean up.
inline constexpr int kMaxJobs = 64;

struct CardBook {
    SessionConfig config;  // the book's own run: its document, its first folder
    std::string name;      // its document's file name, as the messages name it
    BookPlan plan;
    bool inVolumes = false;       // made as volumes, a folder each
    std::size_t firstFolder = 0;  // 0: 100MEDIA
    std::size_t folders = 1;      // how many it takes
    std::uint64_t pageFiles = 0;  // the page files it is planned to make
    // Files it puts before B10000.jpg (B09999.jpg, a cover), dated a date step each before it.
    std::uint64_t filesBefore = 0;
    std::int64_t clockStart = 0;  // its machine's clock at the start (B10000.jpg's date), in FILETIME ticks
};

// The positions (0 first) of the first document given twice, under whatever
// names lead to it, or nothing. Documents that do not exist compare by name.
std::optional<std::pair<std::size_t, std::size_t>> repeatedDocument(const std::vector<std::filesystem::path>& docs);

// Gives each planned book its folders and its clock start, the first book's
// being `clockStart`. Fails, saying how many folders the card needs, when
// DCIM cannot number them all.
win32::Result<void> placeBooks(std::vector<CardBook>& books, bool volumes, std::int64_t clockStart);

// Every page folder of the card with the page files planned for it.
std::vector<PageFolder> cardPageFolders(const std::vector<CardBook>& books, bool volumes);

// The folders the card takes, after placeBooks.
std::size_t cardFolders(const std::vector<CardBook>& books);

// The cores this process may run on.
int usableCores();

// The work ahead of a book that has `cores` to itself, as a machine sets it
// from the process's cores: none on one (it would only take turns with the
// work it is for), one worker on two or more.
win32::WorkAhead::Threads workAheadFor(int cores);

// The cores each book has when `jobs` books share `cores`: at least one.
int coresPerBook(int cores, int jobs, std::size_t books);

}  // namespace host
