// How a run ends as the reader sees it: a close of the program's window or
// of Notepad's in the middle of a run ends it with status 3 and says how far
// the book got; a book in volumes shows its progress and what it made as
// one book.
#include <gtest/gtest.h>

#include <sstream>

#include "MadeLine.h"
#include "app/Form1.h"
#include "app/PageImage.h"
#include "app/RunFixture.h"
#include "app/Texts.h"
#include "host/BookRun.h"
#include "host/RunChecks.h"
#include "platform/notepad/Pagination.h"
#include "platform/notepad/engine/Document.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/user32.h"

namespace {

namespace fs = std::filesystem;
using app_tests::fileBytes;

// Runs short books headlessly, some left to finish and some cut off by a close posted from the
// onYield hook, then compares the exit status, the page files on disk, the BookReport and the
// lines worded from it. An uncut run of the same document gives the planned count or the reference
// pages. The derived fixture plans three-page volumes, and its tests follow progress and page
// numbers across them. Options hold the addresses of the streams and the report, so those must
// live until the run returns.
class RunEnd : public app_tests::RunFixture {
protected:
    host::HeadlessOptions options(std::ostringstream& errors) const {
        host::HeadlessOptions o;
        o.clockStart = app_tests::kStartTicks;
        o.errors = &errors;
        return o;
    }

    // The whole book run into a folder of its own: the pages a cut-short run is compared with.
    std::vector<fs::path> wholeBook(const fs::path& doc, std::uint64_t* planned = nullptr) {
        // The folder must differ from the one config() gives: pagesIn goes by file names alone, so
        // pages of the whole run left there would be counted as pages of the run that was cut
        // short.
        host::SessionConfig c = config(doc);
        c.outDir = dir / "whole";
        fs::create_directories(c.outDir);
        host::BookPlan plan;
        std::ostringstream errors;
        // EXPECT rather than ASSERT, here and below: a fatal gtest assertion returns from its
        // function without a value, which a function returning a vector can't do.
        EXPECT_EQ(host::planAndCheck(c, false, errors, plan), 0);
        host::BookReport report;
        host::HeadlessOptions o = options(errors);
        o.report = &report;
        EXPECT_EQ(host::runBook(c, o, false, plan, errors), 0);
        EXPECT_EQ(errors.str(), "") << "made as planned";
        EXPECT_EQ(report.closed, host::ClosedWindow::None);
        // Without a planned count in the report the caller's value stays as it was, so a caller
        // that starts from 0 fails its comparison with the page files.
        if (planned != nullptr && report.planned) *planned = *report.planned;
        return pagesIn(c.outDir / "DCIM" / "100MEDIA");
    }

    // Stops at the first missing number, so a page after a gap is not seen, and a missing folder
    // gives an empty list.
    static std::vector<fs::path> pagesIn(const fs::path& media) {
        std::vector<fs::path> pages;
        for (int n = 10000; fs::exists(media / ("B" + std::to_string(n) + ".jpg")); ++n)
            pages.push_back(media / ("B" + std::to_string(n) + ".jpg"));
        return pages;
    }

    // A newline at the end adds no empty last line, so "a\nb\n" gives two entries and an empty
    // text none. A '\r' stays inside its line.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

TEST_F(RunEnd, AProgramWindowClosedMidRunEndsWithStatus3AndSaysHowFarTheBookGot) {
    const fs::path doc = dir.write("book.txt", numberedLines(100));
    std::uint64_t planned = 0;
    const std::vector<fs::path> whole = wholeBook(doc, &planned);
    ASSERT_EQ(planned, whole.size());
    // The close comes in the third pass, so the book needs pages beyond that for the run to be
    // really cut short.
    ASSERT_GE(planned, 5u);

    host::SessionConfig c = config(doc);
    host::BookPlan plan;
    std::ostringstream errors;
    ASSERT_EQ(host::planAndCheck(c, false, errors, plan), 0);
    host::HeadlessOptions o = options(errors);
    std::ostringstream messages;
    o.messages = &messages;
    host::BookReport report;
    o.report = &report;
    // Yields 5 and 6 are the third pass's: the close comes at its outline.
    int yields = 0;
    o.onYield = [&](win32::Machine&, app::Form1& form) {
        // The message is only queued here and is handled once the program takes its messages
        // again. Testing for equality posts it once, though the hook goes on being called.
        if (++yields == 5) PostMessageW(form.hWnd(), WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(host::runBook(c, o, false, plan, errors), host::kStoppedByClose);
    EXPECT_EQ(errors.str(), "");
    // The program's own message, as it shows it.
    EXPECT_EQ(lines(messages.str()), std::vector<std::string>{app_tests::kFeedbackMessage});
    const fs::path media = c.outDir / "DCIM" / "100MEDIA";
    const std::vector<fs::path> pages = pagesIn(media);
    // Two yields a pass put two finished pages before yield 5. The page whose outline was showing
    // is still made after the close, which gives the third.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(report.closed, host::ClosedWindow::Program);
    EXPECT_EQ(report.pagesMade(), pages.size());

    std::ostringstream told;
    host::tellMade(report, host::ReportNames{"out", "book.txt"}, told);
    const std::vector<std::string> said = lines(told.str());
    // One line for what was made and one for where it stopped. The assertion is fatal because both
    // are indexed below.
    ASSERT_EQ(said.size(), 2u) << told.str();
    EXPECT_EQ(host_test::checkMadeLine(said[0], "out/DCIM/100MEDIA", media, "book.txt"), "");
    EXPECT_EQ(said[1], "folivex: stopped after 3 of " + std::to_string(planned) + " pages: the window was closed");
}

TEST_F(RunEnd, ANotepadClosedMidRunEndsTheRunWithOnlyTheBooksPages) {
    const fs::path doc = dir.write("book.txt", numberedLines(100));
    const std::vector<fs::path> whole = wholeBook(doc);
    // Yield 9 is the outline of the fifth pass, so six pages or more leave something for even the
    // latest close to cut off.
    ASSERT_GE(whole.size(), 6u);
    std::string title;
    {
        // FindWindowA compares bytes in the machine's code page, so the title is converted first.
        // The machine made for that is gone again before any run starts.
        win32::MachineScope scope;
        title = scope.machine().codePage().toAnsi(app::texts::kNotepadTitle);
    }
    // At the outline of a pass (odd yields) and after its Page Down (even ones).
    for (const int at : {3, 4, 5, 6, 9}) {
        SCOPED_TRACE("Notepad closed at yield " + std::to_string(at));
        host::SessionConfig c = config(doc);
        // A folder for each close, so that pages of an earlier round are not counted in this one.
        c.outDir = dir / ("out" + std::to_string(at));
        fs::create_directories(c.outDir);
        std::ostringstream errors;
        host::HeadlessOptions o = options(errors);
        std::ostringstream messages;
        o.messages = &messages;
        host::BookReport report;
        o.report = &report;
        int yields = 0;
        o.onYield = [&](win32::Machine&, app::Form1&) {
            // Looked up by title at the yield itself, because the window belongs to the run in
            // progress and no handle to it is passed to the hook.
            if (++yields == at) PostMessageW(FindWindowA(nullptr, title.c_str()), WM_CLOSE, 0, 0);
        };
        // Run without a plan, so the report has no total and the line expected below says "stopped
        // after N pages" with no "of".
        EXPECT_EQ(host::runHeadless(c, o), host::kStoppedByClose);
        EXPECT_EQ(errors.str(), "");
        EXPECT_EQ(lines(messages.str()), std::vector<std::string>{app_tests::kFeedbackMessage});
        EXPECT_EQ(report.closed, host::ClosedWindow::Notepad);
        // Every page left is the book's own: none shot after Notepad was gone.
        const fs::path media = c.outDir / "DCIM" / "100MEDIA";
        const std::vector<fs::path> pages = pagesIn(media);
        EXPECT_EQ(report.pagesMade(), pages.size());
        // Counts whatever is in the folder, so a leftover temporary or a page after a gap, which
        // pagesIn would pass over, fails here.
        EXPECT_EQ(std::distance(fs::directory_iterator(media), fs::directory_iterator()),
                  static_cast<std::ptrdiff_t>(pages.size()));
        // The passes complete before the close: 1 for yields 3 and 4, 2 for 5 and 6, 4 for 9. It
        // is a lower bound, as the pass under way may add its page.
        EXPECT_GE(pages.size(), static_cast<std::size_t>((at - 1) / 2));
        // Shows that the run was cut short, and keeps whole[i] in range in the loop.
        ASSERT_LT(pages.size(), whole.size());
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(fileBytes(pages[i]), fileBytes(whole[i])) << "page " << i + 1;
        EXPECT_EQ(host::stoppedLine(report), "stopped after " + std::to_string(pages.size()) +
                                                 (pages.size() == 1 ? " page" : " pages") +
                                                 ": Notepad's window was closed");
    }
}

// Three pages a volume here, so that a short book makes several.
constexpr std::uint64_t kPagesPerVolume = 3;

// Builds its plan from a pagination of its own instead of planAndCheck, so that the volume length
// can be set to kPagesPerVolume.
class BookInVolumes : public RunEnd {
protected:
    host::BookPlan plan(const fs::path& document) {
        const auto doc = notepad::Document::open(document);
        EXPECT_TRUE(doc) << doc.error();
        win32::MachineScope scope;
        const notepad::Pagination p =
            notepad::paginate(*doc, notepad::Settings{}, notepad::PageSize{}, kPagesPerVolume, 2000, true);
        host::BookPlan plan;
        plan.pages = p.pages;
        plan.counted = p.counted;
        plan.starts = p.starts;
        // Derived from the same starts, so that starts and ends describe the same cuts.
        plan.ends = host::volumeEnds(*doc, p.starts);
        plan.pagesPerVolume = kPagesPerVolume;
        plan.stamp = doc->fileStamp();
        return plan;
    }
};

TEST_F(BookInVolumes, ProgressIsOfTheWholeBookWithTheVolumeBesideIt) {
    const fs::path doc = dir.write("book.txt", numberedLines(150));
    const host::BookPlan book = plan(doc);
    ASSERT_GE(book.starts.size(), 3u);
    host::SessionConfig c = config(doc);
    std::ostringstream errors, progress;
    host::HeadlessOptions o = options(errors);
    o.progress = &progress;
    host::BookReport report;
    o.report = &report;
    // The third argument is true for a book run in volumes; the runs of a book in one piece pass
    // false.
    ASSERT_EQ(host::runBook(c, o, true, book, errors), 0) << errors.str();
    EXPECT_EQ(errors.str(), "");
    ASSERT_TRUE(report.planned);
    ASSERT_EQ(report.runs.size(), book.starts.size());
    EXPECT_EQ(report.pagesMade(), *report.planned);

    // Each state the line showed: "page K of N, P% of the document, volume V of W".
    std::vector<std::string> shown;
    // The line is redrawn in place after a '\r', so one line of output holds many states.
    // Splitting on '\r' too gives them one by one, without the empty pieces.
    for (std::string& line : lines(progress.str())) {
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, '\r');)
            if (!part.empty()) shown.push_back(part);
    }
    ASSERT_FALSE(shown.empty());
    std::uint64_t lastPage = 0, pagesBefore = 0;
    double lastShare = 0;
    std::size_t volume = 0;
    // Holds page numbers counted through the whole book, not within a volume: 3, 6 and so on.
    std::vector<std::uint64_t> lastOfVolume(book.starts.size(), 0);
    for (const std::string& s : shown) {
        unsigned long long page = 0, pages = 0;
        double share = 0;
        unsigned long v = 0, volumes = 0;
        // sscanf returns how many numbers it read, so 5 means the whole pattern up to the volume
        // total was matched.
        ASSERT_EQ(std::sscanf(s.c_str(), "page %llu of %llu, %lf%% of the document, volume %lu of %lu", &page, &pages,
                              &share, &v, &volumes),
                  5)
            << s;
        EXPECT_EQ(pages, *report.planned) << s;
        EXPECT_EQ(volumes, book.starts.size()) << s;
        // Equal is allowed, since the same page may be shown more than once.
        EXPECT_GE(page, lastPage) << s;
        EXPECT_GE(share, lastShare) << s;
        ASSERT_GE(v, volume) << s;
        if (v != volume) {
            // A volume's first page follows the last of the volume before.
            if (volume > 0) pagesBefore = lastOfVolume[volume - 1];
            // pagesBefore is 0 for the first volume, which starts at page 1; after a volume ending
            // at page 3 the next must start at 4.
            EXPECT_EQ(page, pagesBefore + 1) << s;
            volume = v;
        }
        lastOfVolume[v - 1] = page;
        lastPage = page;
        lastShare = share;
    }
    EXPECT_EQ(volume, book.starts.size());
    // Each volume's line ends at its last page; the book's at its last and the whole document.
    std::uint64_t files = 0;
    for (std::size_t k = 0; k < book.starts.size(); ++k) {
        // A running sum over the folders, to match the book-wide numbers in lastOfVolume.
        files += pagesIn(c.outDir / "DCIM" / host::volumeFolderName(k)).size();
        EXPECT_EQ(lastOfVolume[k], files) << "volume " << k + 1;
    }
    EXPECT_EQ(lastPage, *report.planned);
    // Cuts off "page K of N", checked above, and compares the rest exactly, the blank at its end
    // included.
    EXPECT_EQ(shown.back().substr(shown.back().find(", ")), ", 100.0% of the document, volume " +
                                                                std::to_string(book.starts.size()) + " of " +
                                                                std::to_string(book.starts.size()) + " ");
}

TEST_F(BookInVolumes, TheEndSaysWhatEachVolumeMadeAndTheWholeBook) {
    const fs::path doc = dir.write("book.txt", numberedLines(100));
    const host::BookPlan book = plan(doc);
    ASSERT_GE(book.starts.size(), 2u);
    host::SessionConfig c = config(doc);
    std::ostringstream errors;
    host::BookReport report;
    host::HeadlessOptions o = options(errors);
    o.report = &report;
    ASSERT_EQ(host::runBook(c, o, true, book, errors), 0) << errors.str();
    std::ostringstream told;
    host::tellMade(report, host::ReportNames{"card", "book.txt"}, told);
    const std::vector<std::string> said = lines(told.str());
    ASSERT_EQ(said.size(), book.starts.size() + 1) << told.str();
    std::uint64_t files = 0;
    for (std::size_t k = 0; k < book.starts.size(); ++k) {
        const std::string name = host::volumeFolderName(k);
        const std::string volume = "volume " + std::to_string(k + 1) + ": ";
        // 9 is the length of "folivex: ", after which the volume's number stands.
        ASSERT_EQ(said[k].find(volume), 9u) << said[k];
        // Takes the volume's label out, so "folivex: volume 2: 3 pages in ..." becomes "folivex: 3
        // pages in ...", the form checkMadeLine reads.
        const std::string line = said[k].substr(0, 9) + said[k].substr(9 + volume.size());
        // No document name is expected here: only the total line ends with it.
        EXPECT_EQ(host_test::checkMadeLine(line, "card/DCIM/" + name, c.outDir / "DCIM" / name, ""), "");
        files += host_test::madePages(c.outDir / "DCIM" / name).count;
    }
    // rfind from position 0 returns 0 only if the line begins with this text. The total size that
    // follows is not compared.
    EXPECT_EQ(said.back().rfind("folivex: " + std::to_string(files) + " pages in " +
                                    std::to_string(book.starts.size()) +
                                    " volumes in card/DCIM (100MEDIA \xE2\x80\xA6 " +
                                    host::volumeFolderName(book.starts.size() - 1) + "), ",
                                0),
              0u)
        << said.back();
    EXPECT_TRUE(said.back().ends_with(", from book.txt")) << said.back();
}

TEST_F(BookInVolumes, AWindowClosedInTheSecondVolumeStopsTheBookThere) {
    const fs::path doc = dir.write("book.txt", numberedLines(150));
    const host::BookPlan book = plan(doc);
    ASSERT_GE(book.starts.size(), 3u);
    host::SessionConfig c = config(doc);
    std::ostringstream errors;
    host::BookReport report;
    host::HeadlessOptions o = options(errors);
    o.report = &report;
    int volumesDone = 0, yields = 0;
    // Called at the end of the cut-short volume as well, hence the 2 expected below. Resetting
    // yields makes the count start afresh with each volume.
    o.atEnd = [&](win32::Machine&, app::Form1&) {
        ++volumesDone;
        yields = 0;
    };
    o.onYield = [&](win32::Machine&, app::Form1& form) {
        // Yields are counted only once the first volume is done, so the third one is the outline
        // of the second volume's second page.
        if (volumesDone == 1 && ++yields == 3) PostMessageW(form.hWnd(), WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(host::runBook(c, o, true, book, errors), host::kStoppedByClose);
    EXPECT_EQ(volumesDone, 2);
    EXPECT_FALSE(fs::exists(c.outDir / "DCIM" / "102MEDIA"));
    const std::size_t first = pagesIn(c.outDir / "DCIM" / "100MEDIA").size();
    const std::size_t second = pagesIn(c.outDir / "DCIM" / "101MEDIA").size();
    // The page at whose outline the close came is still finished, as in a book of one volume.
    EXPECT_EQ(second, 2u);
    ASSERT_TRUE(report.planned);
    EXPECT_EQ(host::stoppedLine(report), "stopped after " + std::to_string(first + second) + " of " +
                                             std::to_string(*report.planned) + " pages: the window was closed");
}

}  // namespace
