// Around a headless run: the pages made against the plan, and the progress
// line, which ends at the end before anything else is printed.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Form1.h"
#include "host/BookRun.h"
#include "host/RunChecks.h"
#include "platform/win32/user32.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// 2030-01-27 10:00:00 UTC in FILETIME ticks.
constexpr std::int64_t kStartTicks = 116'444'736'000'000'000LL + 1'895'738'400LL * 10'000'000LL;

// Each line ends with a line break, the last one too, so the program counts an empty line more
// than asked for: 100 gives 101.
std::string numberedLines(int count) {
    std::string s;
    for (int i = 1; i <= count; ++i) s += "Line " + std::to_string(i) + "\n";
    return s;
}

class AroundARun : public ::testing::Test {
protected:
    testing_support::TempDir dir;

    // Writes the document and creates the output folder at once, so a test can hand the result
    // straight to the host functions. Calling it again in one test would overwrite book.txt.
    host::SessionConfig config(const std::string& text) const {
        host::SessionConfig c;
        c.document = dir.write("book.txt", text);
        c.outDir = dir / "out";
        fs::create_directories(c.outDir);
        c.systemFolder = FOLIVEX_SYSTEM_DIR;
        return c;
    }
    static host::HeadlessOptions quiet() {
        host::HeadlessOptions o;
        // A fixed start keeps the run's clock from depending on when the test is run.
        o.clockStart = kStartTicks;
        return o;
    }
};

TEST(PagesForScreenfuls, AreOneEachAtMostARun) {
    // Both ends are covered: an empty count still gives one page, and 2000 is the most a run
    // makes, so 5000 gives 2000.
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {{0, 1}, {1, 1},       {2, 2},       {3, 3},
                                                             {9, 9}, {1999, 1999}, {2000, 2000}, {5000, 2000}};
    for (const auto& [screenfuls, pages] : cases) EXPECT_EQ(host::pagesForScreenfuls(screenfuls), pages) << screenfuls;
}

TEST_F(AroundARun, ARunThatMakesThePlannedPagesSaysNothing) {
    // Seven full pages of 14 lines hold 98 of the 101; the remaining three need an eighth.
    const auto c = config(numberedLines(100));
    host::BookPlan plan;
    std::ostringstream err;
    ASSERT_EQ(host::planAndCheck(c, false, err, plan), 0);
    EXPECT_EQ(plan.pages, 8u);  // 101 lines, 14 a page
    EXPECT_EQ(host::runBook(c, quiet(), false, plan, err), 0);
    EXPECT_EQ(err.str(), "");
}

TEST_F(AroundARun, ARunThatMakesOtherPagesThanPlannedSaysBothNumbers) {
    const auto c = config(numberedLines(100));
    std::int32_t lastPage = 0;
    host::HeadlessOptions options = quiet();
    // The first run reports its real page count through this hook, so the test need not fix a
    // number. The second run calls the hook again, but the count has been taken by then.
    options.atEnd = [&](win32::Machine&, app::Form1& form) { lastPage = form.lastPageIndex(); };
    std::ostringstream err;
    ASSERT_EQ(host::runChecked(c, options, host::RunChecks{std::nullopt, false}, err), 0);
    const std::uint64_t made = host::pagesMade(lastPage);
    ASSERT_GE(made, 3u);
    // One page too many is planned on purpose. The status stays 0: a mismatch is reported, not
    // treated as a failure. The stream is shared with the first run, so the exact match below also
    // shows that run said nothing.
    EXPECT_EQ(host::runChecked(c, options, host::RunChecks{made + 1, false}, err), 0);
    EXPECT_EQ(err.str(),
              "folivex: planned " + std::to_string(made + 1) + " pages but made " + std::to_string(made) + "\n");
}

TEST_F(AroundARun, ARunAWindowCloseCutShortEndsWithStatus3AndIsNotComparedWithThePlan) {
    const auto c = config(numberedLines(100));
    host::HeadlessOptions options = quiet();
    // Closing the window in the third pass ends the run after three pages.
    int yields = 0;
    options.onYield = [&](win32::Machine&, app::Form1& form) {
        // Testing for equality posts the message once. It is queued, so the window handles it when
        // the run next takes messages.
        if (++yields == 5) PostMessageW(form.hWnd(), WM_CLOSE, 0, 0);
    };
    host::BookReport report;
    options.report = &report;
    std::ostringstream err;
    // The plan of 10 differs from the three pages made, so a comparison would have printed a line;
    // the empty stream shows there was none.
    EXPECT_EQ(host::runChecked(c, options, host::RunChecks{10, false}, err), host::kStoppedByClose);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(report.closed, host::ClosedWindow::Program);
    EXPECT_EQ(report.pagesMade(), 3u);
}

TEST_F(AroundARun, TheProgressLineEndsAtTheEndOfTheBookAndBeforeEveryMessage) {
    const auto c = config(numberedLines(100));
    // Progress and messages share one stream so that their order can be checked.
    std::ostringstream both;
    host::HeadlessOptions options = quiet();
    options.progress = &both;
    options.messages = &both;
    ASSERT_EQ(host::runHeadless(c, options), 0);
    const std::string out = both.str();
    const std::string done = "[Folivex] Ok,";
    const auto at = out.find(done);
    ASSERT_NE(at, std::string::npos) << out;
    // The last state shown before the message: the whole book, then a line break.
    const std::string before = out.substr(0, at);
    ASSERT_EQ(before.substr(0, 1), "\r") << out;
    // The page files made: the page the run was at.
    std::size_t pages = 0;
    while (fs::exists(c.outDir / "DCIM" / "100MEDIA" / ("B" + std::to_string(10000 + pages) + ".jpg"))) ++pages;
    ASSERT_GE(pages, 8u);
    // Each progress state starts with a carriage return, so the last one marks where the final
    // state begins. With eight pages it reads "page 8, 100.0% of the document ", closed by a line
    // break.
    EXPECT_EQ(before.substr(before.rfind('\r')), "\rpage " + std::to_string(pages) + ", 100.0% of the document \n");
    // Nothing but whole message lines after it.
    EXPECT_EQ(out.substr(at).find('\r'), std::string::npos) << out;
    EXPECT_EQ(out.back(), '\n');
}

}  // namespace
