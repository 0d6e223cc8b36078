// What the end of a run says it made: sizes a reader takes in at a glance,
// the page files counted as the run left them, a line per volume and a
// total, and how far a run a close cut short got.
#include <gtest/gtest.h>

#include <sstream>

#include "host/RunReport.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Checks the exact wording of a run's closing lines, from a size in bytes up to the report of a
// book in volumes. Sizes, single lines and the stopped line are tested on values alone; tellMade
// is given real folders, because it takes file names and sizes from disk and only the last page
// number from the report. Its output joins the pieces tested before it, so a change in their
// wording shows up in several tests.
TEST(SizeText, HasOneDecimalInPowersOf1000RoundedHalfUp) {
    // The pairs stand on either side of a rounding edge: 1049 is 1.049 kB and gives 1.0, 1050
    // gives 1.1; 2'350'000 is exactly half way and goes up, one byte less goes down. The last
    // value, 2 to the power 63, would not fit a signed 64-bit number.
    const std::pair<std::uintmax_t, const char*> cases[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1.0 kB"},
        {1049, "1.0 kB"},
        {1050, "1.1 kB"},
        {45'349, "45.3 kB"},
        {999'949, "999.9 kB"},
        {999'950, "1.0 MB"},  // not "1000.0 kB"
        {2'376'003, "2.4 MB"},
        {2'350'000, "2.4 MB"},
        {2'349'999, "2.3 MB"},
        {999'950'000, "1.0 GB"},
        {81'234'567'890, "81.2 GB"},
        {std::uintmax_t{1} << 63, "9.2 EB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(host::sizeText(bytes), text) << bytes;
}

TEST(MadeLine, NamesCountFolderFilesSizeAndDocument) {
    struct Case {
        host::PageFilesMade made;
        const char* document;
        const char* line;
    };
    // One page is named alone, without a range; an empty document name drops the "from" part; no
    // pages drop both names and size.
    const Case cases[] = {
        {{58, "B10000.jpg", "B10057.jpg", 2'376'003},
         "sample.txt",
         "58 pages in pages/DCIM/100MEDIA (B10000.jpg \xE2\x80\xA6 B10057.jpg), 2.4 MB, from sample.txt"},
        {{1, "B10000.jpg", "B10000.jpg", 40'100},
         "a.txt",
         "1 page in pages/DCIM/100MEDIA (B10000.jpg), 40.1 kB, from a.txt"},
        {{2, "b10000.JPG", "B10001.jpg", 80'000},
         "",
         "2 pages in pages/DCIM/100MEDIA (b10000.JPG \xE2\x80\xA6 B10001.jpg), 80.0 kB"},
        {{0, "", "", 0}, "a.txt", "no pages in pages/DCIM/100MEDIA, from a.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::madeLine("pages/DCIM/100MEDIA", c.made, c.document), c.line);
}

TEST(StoppedLine, SaysHowFarTheBookGotAndWhichWindowWasClosed) {
    host::BookReport report;
    // Each run carries the number of its last page, and numbering starts at 10000: 11999 means
    // 2000 pages and 10061 means 62, together 2062.
    report.runs = {{"/o/DCIM/100MEDIA", 11999}, {"/o/DCIM/101MEDIA", 10061}};
    report.planned = 3454;
    report.closed = host::ClosedWindow::Program;
    EXPECT_EQ(report.pagesMade(), 2062u);
    EXPECT_EQ(host::stoppedLine(report), "stopped after 2062 of 3454 pages: the window was closed");
    report.closed = host::ClosedWindow::Notepad;
    // With no planned total the "of" part goes, and "page" agrees with the number made.
    report.planned.reset();
    report.runs = {{"/o/DCIM/100MEDIA", 10000}};
    EXPECT_EQ(host::stoppedLine(report), "stopped after 1 page: Notepad's window was closed");
    // 0 stands for a run that made no page, not for a page number.
    report.runs = {{"/o/DCIM/100MEDIA", 0}};
    // With a total, "page" agrees with the total: "0 of 1 page".
    report.planned = 1;
    EXPECT_EQ(host::stoppedLine(report), "stopped after 0 of 1 page: Notepad's window was closed");
}

// The page files are filler, not images, since the lines depend on names and sizes only.
class TellMade : public ::testing::Test {
protected:
    testing_support::TempDir dir;

    // A page file of `bytes` bytes.
    void page(const std::string& where, std::size_t bytes) { dir.write(where, std::string(bytes, 'x')); }
};

TEST_F(TellMade, CountsThePagesTheRunWroteAsSpeltOnDiskAndNoneBeyond) {
    const fs::path media = dir / "out" / "dcim" / "100media";
    page("out/dcim/100media/b10000.JPG", 1500);
    page("out/dcim/100media/B10001.jpg", 2500);
    page("out/dcim/100media/B10002.jpg", 600);
    page("out/dcim/100media/B10003.jpg", 9000);  // an earlier run's, beyond this one's last
    dir.write("out/dcim/100media/notes.txt", "not a page");
    // A folder whose name begins like a page's must not be counted, nor the text file beside it.
    fs::create_directories(media / "B10001.jpg.d");
    host::BookReport report;
    report.runs = {{media, 10002}};
    std::ostringstream err;
    host::tellMade(report, host::ReportNames{"out", "book.txt"}, err);
    // 1500 + 2500 + 600 bytes make 4.6 kB; B10003.jpg is left out, being above the run's last
    // number, 10002.
    EXPECT_EQ(err.str(), "folivex: 3 pages in out/dcim/100media (b10000.JPG \xE2\x80\xA6 B10002.jpg), 4.6 kB, "
                         "from book.txt\n");

    // Without --out the folder is the current one's.
    std::ostringstream here;
    report.closed = host::ClosedWindow::Program;
    report.planned = 9;
    host::tellMade(report, host::ReportNames{{}, "book.txt"}, here);
    EXPECT_EQ(here.str(), "folivex: 3 pages in dcim/100media (b10000.JPG \xE2\x80\xA6 B10002.jpg), 4.6 kB, "
                          "from book.txt\nfolivex: stopped after 3 of 9 pages: the window was closed\n");
}

TEST_F(TellMade, VolumesHaveALineEachAndATotal) {
    for (int n = 10000; n < 10003; ++n) page("card/DCIM/100MEDIA/B" + std::to_string(n) + ".jpg", 100'000);
    for (int n = 10000; n < 10003; ++n) page("card/DCIM/101MEDIA/B" + std::to_string(n) + ".jpg", 200'000);
    page("card/DCIM/102MEDIA/B10000.jpg", 50'000);
    host::BookReport report;
    // The third run ends at its first page, 10000, so its line has the singular and one name.
    report.runs = {
        {dir / "card/DCIM/100MEDIA", 10002}, {dir / "card/DCIM/101MEDIA", 10002}, {dir / "card/DCIM/102MEDIA", 10000}};
    std::ostringstream err;
    // The folder shown comes from this name, not from where the files lie, and its final slash is
    // not doubled in the output.
    host::tellMade(report, host::ReportNames{"/media/card/", "book.txt"}, err);
    EXPECT_EQ(err.str(),
              "folivex: volume 1: 3 pages in /media/card/DCIM/100MEDIA (B10000.jpg \xE2\x80\xA6 B10002.jpg), 300.0 kB\n"
              "folivex: volume 2: 3 pages in /media/card/DCIM/101MEDIA (B10000.jpg \xE2\x80\xA6 B10002.jpg), 600.0 kB\n"
              "folivex: volume 3: 1 page in /media/card/DCIM/102MEDIA (B10000.jpg), 50.0 kB\n"
              "folivex: 7 pages in 3 volumes in /media/card/DCIM (100MEDIA \xE2\x80\xA6 102MEDIA), 950.0 kB, "
              "from book.txt\n");
}

}  // namespace
