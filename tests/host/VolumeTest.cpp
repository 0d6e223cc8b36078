// Volumes of a long book read their parts of the document in place: each
// volume's pages are the book's own pages, whatever the book's encoding, in
// DCIM/100MEDIA, 101MEDIA ... and dated on from the volume before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <utility>

#include "app/PageImage.h"
#include "app/RunFixture.h"
#include "host/BookRun.h"
#include "platform/notepad/Pagination.h"
#include "platform/notepad/engine/Document.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel/CodePage.h"
#include "support/Recode.h"

namespace {

namespace fs = std::filesystem;
using app_tests::fileBytes;

// Three pages a volume here, so that a short book makes several.
constexpr std::uint64_t kPagesPerVolume = 3;

// A first line that only the code page can read, then words of which "РЁ",
// "Вё" and "Яё" are, in the code page, bytes that also read as UTF-8: a part
// of the book without the first line would pass for UTF-8 if it were judged
// on its own.
std::u16string bookText() {
    static const char* const kWords[] = {"РЁ", "Вё", "Яё", "ВёРЁ", "word", "text"};
    std::string s = "Первая часть.\n";
    unsigned seed = 11;
    for (int line = 0; line < 60; ++line) {
        const unsigned words = 3 + (seed = seed * 1103515245u + 12345u) / 65536 % 20;
        for (unsigned w = 0; w < words; ++w) {
            seed = seed * 1103515245u + 12345u;
            s += kWords[seed / 65536 % std::size(kWords)];
            s += w + 1 < words ? " " : "\r\n";
        }
    }
    return win32::utf8ToUtf16(s);
}

std::string utf16Bytes(const std::u16string& text, bool littleEndian) {
    std::string out;
    for (char16_t u : u"\uFEFF" + text) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    }
    return out;
}

// Whether the text before byte `at` ends in a line break, in any of the
// encodings here ('\n' is 0A, or 0A 00 / 00 0A in UTF-16).
bool breakBefore(const std::string& bytes, std::uint64_t at, bool wide) {
    if (!wide) return bytes[at - 1] == '\n';
    return (bytes[at - 2] == '\n' && bytes[at - 1] == 0) || (bytes[at - 2] == 0 && bytes[at - 1] == '\n');
}

class Volumes : public app_tests::RunFixture {
protected:
    host::BookPlan plan(const fs::path& document, const notepad::Settings& settings = {}) {
        const auto doc = notepad::Document::open(document);
        EXPECT_TRUE(doc) << doc.error();
        win32::MachineScope scope;
        const notepad::Pagination p =
            notepad::paginate(*doc, settings, notepad::PageSize{}, kPagesPerVolume, 2000, true);
        host::BookPlan plan;
        plan.pages = p.pages;
        plan.counted = p.counted;
        plan.starts = p.starts;
        plan.chapters = p.chapters;
        plan.ends = host::volumeEnds(*doc, p.starts);
        plan.pagesPerVolume = kPagesPerVolume;
        plan.stamp = doc->fileStamp();
        return plan;
    }

    host::HeadlessOptions options(std::ostringstream& errors) const {
        host::HeadlessOptions o;
        o.clockStart = app_tests::kStartTicks;
        o.errors = &errors;
        return o;
    }

    static std::vector<fs::path> pagesIn(const fs::path& media) {
        std::vector<fs::path> pages;
        for (int n = 10000; fs::exists(media / ("B" + std::to_string(n) + ".jpg")); ++n)
            pages.push_back(media / ("B" + std::to_string(n) + ".jpg"));
        return pages;
    }

    // The day a file is dated, counted from the Unix epoch.
    static std::int64_t dayOf(const fs::path& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
        return st.st_mtim.tv_sec / 86400;
    }
};

TEST_F(Volumes, EachVolumeShowsTheBooksOwnPagesInEveryEncoding) {
    const std::u16string text = bookText();
    std::string utf8;
    for (char16_t u : text) win32::appendUtf8(utf8, u);
    std::string cp1251;
    {
        win32::MachineScope scope;
        cp1251 = scope.machine().codePage().toAnsi(text);
    }
    struct Case {
        const char* name;
        std::string bytes;
        bool wide = false;
    };
    const Case cases[] = {
        {"utf8", utf8},
        {"utf8 with mark", "\xEF\xBB\xBF" + utf8},
        {"utf16le", utf16Bytes(text, true), true},
        {"utf16be", utf16Bytes(text, false), true},
        {"utf16le without mark", utf16Bytes(text, true).substr(2), true},
        {"utf16be without mark", utf16Bytes(text, false).substr(2), true},
        {"cp1251", cp1251},
        {"koi8-r", testing_support::recode(utf8, "KOI8-R")},
        {"cp866", testing_support::recode(utf8, "CP866")},
    };

    // The whole book in one run: the pages every volume is compared with.
    const app_tests::RunResult whole = run(config(dir.write("whole/book.txt", utf8)));
    ASSERT_EQ(whole.status, 0);
    ASSERT_GE(whole.pages.size(), 8u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path doc = dir.write(std::string(c.name) + "/book.txt", c.bytes);
        const host::BookPlan book = plan(doc);
        ASSERT_EQ(book.pages, whole.pages.size());
        ASSERT_GE(book.starts.size(), 3u);
        host::SessionConfig cfg = config(doc);
        cfg.outDir = doc.parent_path() / "out";
        std::ostringstream errors;
        ASSERT_EQ(host::runBook(cfg, options(errors), true, book, errors), 0) << errors.str();
        EXPECT_EQ(errors.str(), "");

        std::size_t bookPage = 0;
        int endingInBreak = 0;
        // Page files are dated three days apart from the first volume's first to the last volume's last.
        const std::int64_t firstDay = win32::Clock::toUnix(app_tests::kStartTicks).seconds / 86400;
        std::int64_t file = 0;
        for (std::size_t k = 0; k < book.starts.size(); ++k) {
            const std::vector<fs::path> pages = pagesIn(cfg.outDir / "DCIM" / host::volumeFolderName(k));
            for (const fs::path& page : pages) EXPECT_EQ(dayOf(page), firstDay + 3 * file++) << page;
            const std::size_t own = k + 1 == book.starts.size() ? whole.pages.size() - bookPage : kPagesPerVolume;
            // A part cut where a line ends shows no empty line of its own
            // after it: just its own screenfuls.
            endingInBreak += k + 1 < book.starts.size() && breakBefore(c.bytes, book.starts[k + 1], c.wide) ? 1 : 0;
            // Its pages and no more: the copies of its last page that ended
            // its run are gone.
            ASSERT_EQ(pages.size(), own) << "volume " << k + 1;
            for (std::size_t j = 0; j < own; ++j)
                EXPECT_EQ(fileBytes(pages[j]), fileBytes(whole.pages[bookPage + j]))
                    << "volume " << k + 1 << " page " << j + 1;
            bookPage += own;
        }
        EXPECT_EQ(bookPage, whole.pages.size()) << "every page of the book is in a volume";
        // Both kinds of cut are met: where a line ends and within a line.
        EXPECT_GE(endingInBreak, 1);
        EXPECT_LT(endingInBreak, static_cast<int>(book.starts.size()) - 1);
        EXPECT_FALSE(fs::exists(cfg.outDir / "DCIM" / host::volumeFolderName(book.starts.size())));
    }
}

TEST_F(Volumes, CutAtChaptersMakeTheBooksOwnPages) {
    // Chapters of 1 to 30 lines, some after a form feed: pages of every
    // length, volumes cut where a chapter starts and where one runs on. Page
    // numbers on: each volume's footers are the whole book's, its chapter
    // and "k / N" of the book included.
    std::string text;
    for (int k = 1; k <= 14; ++k) {
        text += (k % 4 == 0 ? std::string("\f") : "\nГлава " + std::to_string(k) + "\n");
        for (int i = 0; i < (k * 7) % 31 + 1; ++i)
            text += "Строка " + std::to_string(k) + "." + std::to_string(i) + "\n";
    }
    const fs::path doc = dir.write("book/book.txt", text);
    host::SessionConfig cfg = config(doc);
    cfg.notepad.pageBreaks = true;
    cfg.notepad.pageNumbers.shown = true;
    const host::BookPlan book = plan(doc, cfg.notepad);
    ASSERT_GE(book.starts.size(), 3u);
    const app_tests::RunResult whole = run(config(dir.write("whole/book.txt", text)));
    // The plain run, for comparison, has fewer pages: the text runs on.
    ASSERT_EQ(whole.status, 0);
    EXPECT_LT(whole.pages.size(), book.pages);

    auto withBreaks = config(dir.write("cut/book.txt", text));
    withBreaks.notepad = cfg.notepad;
    withBreaks.notepad.pageNumbers.total = book.pages;
    const app_tests::RunResult cut = run(withBreaks);
    ASSERT_EQ(cut.status, 0);
    ASSERT_EQ(cut.pages.size(), book.pages);

    cfg.outDir = doc.parent_path() / "out";
    std::ostringstream errors;
    ASSERT_EQ(host::runBook(cfg, options(errors), true, book, errors), 0) << errors.str();
    EXPECT_EQ(errors.str(), "");
    std::size_t bookPage = 0;
    for (std::size_t k = 0; k < book.starts.size(); ++k) {
        const std::vector<fs::path> pages = pagesIn(cfg.outDir / "DCIM" / host::volumeFolderName(k));
        const std::size_t own = k + 1 == book.starts.size() ? book.pages - bookPage : kPagesPerVolume;
        ASSERT_EQ(pages.size(), own) << "volume " << k + 1;
        for (std::size_t j = 0; j < own; ++j)
            EXPECT_EQ(fileBytes(pages[j]), fileBytes(cut.pages[bookPage + j]))
                << "volume " << k + 1 << " page " << j + 1;
        bookPage += own;
    }
    EXPECT_EQ(bookPage, book.pages);
}

TEST_F(Volumes, APlanCountedVolumeByVolumeKnowsTheChapterEachStartsIn) {
    // Over 2000 pages of chapters of 150 lines: the plan, counted a volume
    // at a time, cuts where counting the whole book at once does, and each
    // volume starts in the chapter the book is in there.
    std::string text;
    for (int k = 1; k <= 200; ++k) {
        text += "\nГлава " + std::to_string(k) + "\n";
        for (int i = 0; i < 150; ++i) text += "Строка " + std::to_string(i) + "\n";
    }
    host::SessionConfig cfg = config(dir.write("book.txt", text));
    cfg.notepad.pageBreaks = true;
    const auto book = host::planBook(cfg, true);
    ASSERT_TRUE(book) << book.error();
    const auto doc = notepad::Document::open(cfg.document);
    ASSERT_TRUE(doc);
    win32::MachineScope scope;
    const notepad::Pagination whole =
        notepad::paginate(*doc, cfg.notepad, notepad::PageSize{}, host::kPagesPerRun, 2000, true);
    ASSERT_GE(whole.starts.size(), 2u);
    EXPECT_EQ(book->pages, whole.pages);
    EXPECT_EQ(book->starts, whole.starts);
    EXPECT_EQ(book->chapters, whole.chapters);
    EXPECT_EQ(book->chapters.front(), u"");
    EXPECT_EQ(book->chapters.back().rfind(u"Глава ", 0), 0u);
}

TEST_F(Volumes, ABookChangedBetweenVolumesStopsBeforeTheNextOne) {
    std::string utf8;
    for (char16_t u : bookText()) win32::appendUtf8(utf8, u);
    const fs::path doc = dir.write("book.txt", utf8);
    const host::BookPlan book = plan(doc);
    ASSERT_GE(book.starts.size(), 2u);
    std::ostringstream errors;
    host::HeadlessOptions o = options(errors);
    int volumes = 0;
    o.atEnd = [&](win32::Machine&, app::Form1&) {
        if (++volumes == 1) std::ofstream(doc, std::ios::binary | std::ios::app) << "Appended.\n";
    };
    host::SessionConfig cfg = config(doc);
    EXPECT_EQ(host::runBook(cfg, o, true, book, errors), 1);
    EXPECT_EQ(volumes, 1);
    EXPECT_EQ(errors.str(), "folivex: the document " + doc.string() +
                                " changed while it was being paged through (it was " + std::to_string(utf8.size()) +
                                " bytes, now " + std::to_string(utf8.size() + 10) +
                                "); the pages made so far are kept\n");
    EXPECT_EQ(pagesIn(cfg.outDir / "DCIM" / "100MEDIA").size(), kPagesPerVolume);
    EXPECT_FALSE(fs::exists(cfg.outDir / "DCIM" / "101MEDIA"));
}

TEST_F(Volumes, ABookDatedPast2107IsToldItWillNotSortByDateOnAFatCard) {
    std::string utf8;
    for (char16_t u : bookText()) win32::appendUtf8(utf8, u);
    const fs::path doc = dir.write("book.txt", utf8);
    const host::BookPlan book = plan(doc);
    const std::int64_t files = static_cast<std::int64_t>(book.pages);
    // 2108-01-01, FAT's first date out of reach, in FILETIME ticks.
    const std::int64_t pastFat = win32::Clock::kUnixEpoch + 4'354'819'200LL * win32::Clock::kTicksPerSecond;
    const std::int64_t lastPageAtEdge = pastFat - (files - 1) * 3 * win32::Clock::kTicksPerDay;
    for (const auto& [start, warned] :
         {std::pair{lastPageAtEdge - 3600 * win32::Clock::kTicksPerSecond, false}, std::pair{lastPageAtEdge, true}}) {
        std::ostringstream errors;
        host::HeadlessOptions o = options(errors);
        o.clockStart = start;
        host::SessionConfig cfg = config(doc);
        ASSERT_EQ(host::runBook(cfg, o, true, book, errors), 0) << errors.str();
        EXPECT_EQ(errors.str().find("dated after 2107") != std::string::npos, warned) << errors.str();
        // Told exactly when the last page is dated so.
        const fs::path last = pagesIn(cfg.outDir / "DCIM" / host::volumeFolderName(book.starts.size() - 1)).back();
        EXPECT_EQ(dayOf(last) >= 4'354'819'200LL / 86400, warned) << last;
    }
}

TEST_F(Volumes, TheProgramMakesAndWritesItsOwn100MediaWhereTheDriveTableMapsIt) {
    host::SessionConfig cfg = config(dir.write("book.txt", "One screen of text.\n"));
    // Not made beforehand: the program's MkDir of DCIM\100MEDIA makes it.
    cfg.mediaFolder = cfg.outDir / "DCIM" / "105MEDIA";
    const app_tests::RunResult r = run(cfg);
    ASSERT_EQ(r.status, 0);
    const std::string end = "[Folivex] Ok,картинки сделаны,ищи в папке DCIM\\100MEDIA";  // the program's own name
    EXPECT_NE(std::find(r.messages.begin(), r.messages.end(), end), r.messages.end());
    EXPECT_EQ(pagesIn(cfg.mediaFolder).size(), 1u);
    EXPECT_FALSE(fs::exists(cfg.outDir / "DCIM" / "100MEDIA"));
}

// The plan is counted one volume at a time, each from its own first line,
// as its run reads it: it is the layout of the whole book all the same, in
// UTF-8 and in UTF-16 read after the whole file's byte-order mark, where a
// volume starts within a line too. Small pages of one line make volumes of
// 2000 lines from a short book.
TEST_F(Volumes, APlanCountedVolumeByVolumeIsTheWholeBooksLayout) {
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += "line " + std::to_string(i) + (i % 3 == 0 ? " runs on past the width of a page\n" : "\n");
    struct Case {
        const char* name;
        std::string bytes;
        bool wide = false;
    };
    const Case cases[] = {
        {"utf8", text},
        {"utf16le", utf16Bytes(win32::utf8ToUtf16(text), true), true},
        {"utf16be", utf16Bytes(win32::utf8ToUtf16(text), false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path doc = dir.write(std::string(c.name) + ".txt", c.bytes);
        host::SessionConfig cfg = config(doc);
        cfg.page = notepad::PageSize{64, 64};
        cfg.notepad.pixelSize = 32;
        const auto plan = host::planBook(cfg, true);
        ASSERT_TRUE(plan) << plan.error();

        win32::MachineScope scope;
        host::prepareMachine(scope.machine(), cfg);
        const auto whole = notepad::Document::open(doc);
        ASSERT_TRUE(whole);
        const notepad::Pagination p = notepad::paginate(*whole, cfg.notepad, cfg.page, 2000, 2000, true);
        ASSERT_GE(p.starts.size(), 3u);
        EXPECT_EQ(plan->pages, p.pages);
        EXPECT_TRUE(plan->counted);
        EXPECT_EQ(plan->starts, p.starts);
        EXPECT_EQ(plan->ends, host::volumeEnds(*whole, p.starts));
        EXPECT_TRUE(std::any_of(p.starts.begin() + 1, p.starts.end(), [&](std::uint64_t at) {
            return !breakBefore(c.bytes, at, c.wide);
        })) << "no volume starts within a line";
    }
}

TEST(VolumeFolders, AreNumbered100MediaTo999MediaAndABookNeedingMoreIsRefused) {
    EXPECT_EQ(host::volumeFolderName(0), "100MEDIA");
    EXPECT_EQ(host::volumeFolderName(1), "101MEDIA");
    EXPECT_EQ(host::volumeFolderName(host::kMaxVolumes - 1), "999MEDIA");
    EXPECT_TRUE(host::checkVolumes(host::kMaxVolumes));
    const auto fits = host::checkVolumes(host::kMaxVolumes + 1);
    ASSERT_FALSE(fits);
    EXPECT_EQ(fits.error(), "901 volumes of 2000, and DCIM numbers 900 folders at most, 100MEDIA to 999MEDIA");
}

}  // namespace
