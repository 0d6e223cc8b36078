// What a card settles before any book is made: each book's folders and first
// date, the books given twice, and the books' lines under their names.
#include <gtest/gtest.h>

#include "host/BookRun.h"
#include "host/CardOutput.h"
#include "host/CardPlan.h"
#include "platform/win32/kernel/Clock.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Pages are dated three days apart, in clock ticks, so a book's start is the card's start plus
// this step times the files before it.
constexpr std::int64_t kStep = 3 * win32::Clock::kTicksPerDay;

// A counted book of `pages` screenfuls, in `volumes` parts.
host::CardBook counted(std::uint64_t pages, std::size_t volumes = 1) {
    // The spans are placeholders: volume 0 gets 0 to 99, volume 1 gets 100 to 199, whatever
    // `pages` says. Only their number matters for folders, so a caller must pass a volume count
    // that suits its page count.
    host::CardBook book;
    book.config.outDir = "/card";
    book.plan.pages = pages;
    book.plan.counted = true;
    for (std::size_t k = 0; k < volumes; ++k) {
        book.plan.starts.push_back(k * 100);
        book.plan.ends.push_back(k * 100 + 99);
    }
    return book;
}

TEST(CardPlan, EachBookTakesTheFoldersAfterTheBookBeforeAndIsDatedOnFromItsLastPage) {
    std::vector<host::CardBook> books{counted(10), counted(4500, 3), counted(1)};
    ASSERT_TRUE(host::placeBooks(books, true, 1000));
    // firstFolder counts from zero at 100MEDIA. The books take 1, 3 and 1 folders, so they start
    // at 0, 1 and 4, and the card uses 5.
    EXPECT_EQ(books[0].firstFolder, 0u);
    EXPECT_EQ(books[1].firstFolder, 1u);
    EXPECT_EQ(books[1].folders, 3u);
    EXPECT_TRUE(books[1].inVolumes);
    EXPECT_EQ(books[2].firstFolder, 4u);
    EXPECT_EQ(host::cardFolders(books), 5u);
    // Each book makes the page files its plan says, a book in volumes those of all its volumes.
    EXPECT_EQ(books[0].pageFiles, host::runPlannedPages(books[0].plan).value());
    EXPECT_EQ(books[1].pageFiles, host::bookPlannedPages(books[1].plan));
    EXPECT_GE(books[1].pageFiles, 4500u);
    // Reads what placeBooks stored, so it is of use only after that call. The cast keeps the date
    // sums below in signed 64-bit ticks.
    const auto files = [&](std::size_t k) { return static_cast<std::int64_t>(books[k].pageFiles); };
    EXPECT_EQ(books[0].clockStart, 1000);
    EXPECT_EQ(books[1].clockStart, 1000 + files(0) * kStep);
    EXPECT_EQ(books[2].clockStart, 1000 + (files(0) + files(1)) * kStep);
    // A book that is one run writes into its own folder.
    EXPECT_EQ(books[2].config.mediaFolder, fs::path("/card/DCIM/104MEDIA"));
}

TEST(CardPlan, AFileBeforeABooksFirstPageIsDatedAfterTheBookBefore) {
    std::vector<host::CardBook> books{counted(10), counted(20), counted(5)};
    books[1].filesBefore = 1;
    books[2].filesBefore = 1;
    ASSERT_TRUE(host::placeBooks(books, false, 0));
    const auto files = [&](std::size_t k) { return static_cast<std::int64_t>(books[k].pageFiles); };
    // Guards the sums below: with a count of zero they could hold without showing that book 1's
    // pages were passed over.
    ASSERT_GE(files(0), 10);
    // Book 2's first file one step after book 1's last page file, its B10000.jpg one more.
    EXPECT_EQ(books[1].clockStart, (files(0) + 1) * kStep);
    // The extra files add up along the card: book 3 starts after both books' pages, book 2's extra
    // file and its own.
    EXPECT_EQ(books[2].clockStart, (files(0) + 1 + files(1) + 1) * kStep);
}

TEST(CardPlan, WithoutVolumesALongBookIsOneRunOfOneFolder) {
    std::vector<host::CardBook> books{counted(4500, 3), counted(5)};
    ASSERT_TRUE(host::placeBooks(books, false, 0));
    EXPECT_FALSE(books[0].inVolumes);
    EXPECT_EQ(books[0].folders, 1u);
    EXPECT_EQ(books[1].firstFolder, 1u);
    // The first book's single run ends at 2000 pages, so the next book is dated 2000 steps on, not
    // 4500.
    EXPECT_EQ(books[1].clockStart, 2000 * kStep);
}

TEST(CardPlan, DcimNumbersNineHundredFoldersAtMost) {
    struct Case {
        std::size_t books, volumesOfFirst;
        bool fits;
    };
    // The first book brings all its volumes and each other book one folder: 2 books with 899
    // volumes need 899 + 1 = 900 and fit, 3 need 901 and do not. Both refused cases come to 901,
    // which is why the message below can hold that number fixed.
    for (const Case& c : {Case{900, 1, true}, Case{901, 1, false}, Case{2, 899, true}, Case{3, 899, false}}) {
        std::vector<host::CardBook> books{counted(c.volumesOfFirst * 2000, c.volumesOfFirst)};
        while (books.size() < c.books) books.push_back(counted(3));
        const auto placed = host::placeBooks(books, true, 0);
        EXPECT_EQ(static_cast<bool>(placed), c.fits) << c.books << " books, " << c.volumesOfFirst << " volumes";
        if (!c.fits) {
            EXPECT_EQ(placed.error(), "the " + std::to_string(c.books) +
                                          " books need 901 page folders, and DCIM numbers "
                                          "900 folders at most, 100MEDIA to 999MEDIA");
        }
    }
}

TEST(CardPlan, ADocumentIsGivenTwiceUnderAnyNameThatLeadsToIt) {
    testing_support::TempDir dir;
    const fs::path a = dir.write("a.txt", "a"), b = dir.write("b.txt", "b");
    fs::create_symlink(a, dir / "link.txt");
    fs::create_hard_link(b, dir / "hard.txt");
    using Twice = std::optional<std::pair<std::size_t, std::size_t>>;
    // `twice` holds the zero-based positions of the earlier and the later mention, or nothing when
    // all documents differ.
    struct Case {
        std::vector<fs::path> docs;
        Twice twice;
    };
    // A hard link has a path of its own, so comparing resolved paths would miss it. Missing files
    // have only their names to go by: two spellings of gone.txt match, even through a folder x
    // that does not exist, while two different missing names must not.
    const Case cases[] = {
        {{a, b}, std::nullopt},
        {{a, b, a}, std::pair<std::size_t, std::size_t>{0, 2}},
        {{a, dir / "link.txt"}, std::pair<std::size_t, std::size_t>{0, 1}},
        {{a, b, dir / "hard.txt"}, std::pair<std::size_t, std::size_t>{1, 2}},
        {{a, dir / "." / "a.txt"}, std::pair<std::size_t, std::size_t>{0, 1}},
        {{dir / "gone.txt", dir / "x" / ".." / "gone.txt"}, std::pair<std::size_t, std::size_t>{0, 1}},
        {{dir / "gone.txt", dir / "other.txt"}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(host::repeatedDocument(c.docs), c.twice) << c.docs.back();
}

TEST(CardPlan, EachBookWorksAheadOnTheCoresItHasToItself) {
    using T = win32::WorkAhead::Threads;
    struct Case {
        int cores, jobs;
        std::size_t books;
        int perBook;
        T threads;
    };
    // The cores are shared among the books that run at once, the smaller of jobs and books,
    // rounded down but never below 1: 15 cores over 4 books give 3, and 3 over 4 give 1. A worker
    // thread needs a second core, so one core a book means Off.
    for (const Case& c : {Case{4, 4, 4, 1, T::Off}, Case{4, 2, 4, 2, T::OneWorker}, Case{8, 4, 2, 4, T::OneWorker},
                          Case{15, 15, 4, 3, T::OneWorker}, Case{3, 4, 4, 1, T::Off}, Case{1, 1, 9, 1, T::Off},
                          Case{16, 8, 16, 2, T::OneWorker}}) {
        const int perBook = host::coresPerBook(c.cores, c.jobs, c.books);
        EXPECT_EQ(perBook, c.perBook) << c.cores << " cores, -j " << c.jobs << ", " << c.books << " books";
        EXPECT_EQ(host::workAheadFor(perBook), c.threads) << perBook << " cores a book";
    }
}

TEST(CardOutput, ABooksLinesCarryItsNameAfterTheProgramsName) {
    struct Case {
        const char* text;
        const char* lead;
        const char* shown;
    };
    // A lead already on the line is not doubled, and a line without it gains it. A last line
    // lacking its newline gets one, while empty text stays empty instead of becoming a bare name.
    for (const Case& c : {Case{"folivex: planned 3 pages\nfolivex: x\n",
                               "folivex: ", "folivex: b.txt: planned 3 pages\nfolivex: b.txt: x\n"},
                          Case{"not ours\n", "folivex: ", "folivex: b.txt: not ours\n"},
                          Case{"[Folivex] Ok\n[Folivex] Bye", "", "b.txt: [Folivex] Ok\nb.txt: [Folivex] Bye\n"},
                          Case{"", "folivex: ", ""}})
        EXPECT_EQ(host::withBookName(c.text, "b.txt", c.lead), c.shown);
}

}  // namespace
