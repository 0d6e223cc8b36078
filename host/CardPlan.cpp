/*
 * Settles what the books of a card share before one is made: which folders each takes, the date
 * each starts at and how many cores each may use. placeBooks walks the books in order with a
 * running folder number and clock, and cardPageFolders and cardFolders read what it stored, so it
 * has to come first and needs each book's plan filled in.
 */
#include "host/CardPlan.h"

#include <algorithm>
#include <sched.h>
#include <sys/stat.h>

#include "host/BookRun.h"
#include "host/PageFolders.h"
#include "platform/win32/kernel/Clock.h"

namespace host {

namespace fs = std::filesystem;

std::optional<std::pair<std::size_t, std::size_t>> repeatedDocument(const std::vector<fs::path>& docs) {
    struct Identity {
        bool found = false;
        dev_t device = 0;
        ino_t inode = 0;
        fs::path name;
    };
    std::vector<Identity> seen;
    for (const fs::path& doc : docs) {
        Identity id;
        struct stat st {};
        // stat follows links, so a symbolic or hard link to a document given earlier counts as the
        // same document.
        if (::stat(doc.c_str(), &st) == 0) {
            id.found = true;
            id.device = st.st_dev;
            id.inode = st.st_ino;
        } else {
            id.name = doc.lexically_normal();
        }
        for (std::size_t k = 0; k < seen.size(); ++k) {
            const Identity& other = seen[k];
            // A document that was found never equals one that was not, as their identities are of
            // different kinds.
            const bool same = id.found ? other.found && other.device == id.device && other.inode == id.inode
                                       : !other.found && other.name == id.name;
            if (same) return std::pair{k, seen.size()};
        }
        seen.push_back(std::move(id));
    }
    return std::nullopt;
}

win32::Result<void> placeBooks(std::vector<CardBook>& books, bool volumes, std::int64_t clockStart) {
    std::size_t folder = 0;
    std::int64_t clock = clockStart;
    for (CardBook& book : books) {
        book.inVolumes = volumes && book.plan.starts.size() > 1;
        book.folders = book.inVolumes ? book.plan.starts.size() : 1;
        book.firstFolder = folder;
        // A book that is one run of a long document makes a whole run's pages.
        book.pageFiles =
            book.inVolumes ? bookPlannedPages(book.plan) : runPlannedPages(book.plan).value_or(kPagesPerRun);
        // The files before the book's first page are dated before it, after the book before.
        constexpr std::int64_t step = kDaysBetweenPages * win32::Clock::kTicksPerDay;
        // With one file before it and 10 pages, a book starts 3 days after `clock` and the next
        // book's clock is 30 days after that, one step past the last page at 27 days.
        book.clockStart = clock + static_cast<std::int64_t>(book.filesBefore) * step;
        if (!book.inVolumes) book.config.mediaFolder = volumeMediaFolder(book.config.outDir, folder);
        folder += book.folders;
        clock = book.clockStart + static_cast<std::int64_t>(book.pageFiles) * step;
    }
    // Tested after the loop, so that the message can give the folders of the whole card.
    if (folder <= kMaxVolumes) return {};
    return win32::Failure{"the " + std::to_string(books.size()) + " books need " + std::to_string(folder) +
                          " page folders, and DCIM numbers " + std::to_string(kMaxVolumes) + " folders at most, " +
                          volumeFolderName(0) + " to " + volumeFolderName(kMaxVolumes - 1)};
}

std::vector<PageFolder> cardPageFolders(const std::vector<CardBook>& books, bool volumes) {
    std::vector<PageFolder> all;
    for (const CardBook& book : books) {
        const std::vector<PageFolder> own = bookPageFolders(book.config, volumes, book.plan, book.firstFolder);
        all.insert(all.end(), own.begin(), own.end());
    }
    return all;
}

std::size_t cardFolders(const std::vector<CardBook>& books) {
    return books.empty() ? 0 : books.back().firstFolder + books.back().folders;
}

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

win32::WorkAhead::Threads workAheadFor(int cores) {
    return cores < 2 ? win32::WorkAhead::Threads::Off : win32::WorkAhead::Threads::OneWorker;
}

int coresPerBook(int cores, int jobs, std::size_t books) {
    // Jobs beyond the number of books take no share: 8 cores, 4 jobs and 2 books give each book 4
    // cores.
    const auto atOnce =
        std::max<std::size_t>(std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), books), 1);
    return std::max(1, cores / static_cast<int>(atOnce));
}

}  // namespace host
