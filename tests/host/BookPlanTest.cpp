// A long e-book planned on the text made so far: the text is made on until
// the plan holds the run's pages, and the plan is then the whole book's, for
// one run and for volumes; a fault in what is made stops the run, one past it
// is not this run's.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "app/RunFixture.h"
#include "host/BookInput.h"
#include "host/BookRun.h"
#include "support/FileBytes.h"
#include "support/LongBook.h"

namespace {

namespace fs = std::filesystem;
using testing_support::longFb2;

using testing_support::slurp;

struct Planned {
    int status = -1;
    host::BookPlan plan;
    std::string err;
    bool whole = false;      // the book's text was made to its end
    std::uint64_t made = 0;  // its bytes in whole lines
    std::string text;
};

class BookPlan : public app_tests::RunFixture {
protected:
    // The book planned as a run plans it, its text made `firstBytes` at first.
    Planned plan(const fs::path& book, std::uint64_t firstBytes, bool volumes) const {
        Planned r;
        host::BookInput input;
        const auto text = input.prepare(book, firstBytes);
        if (!text) {
            r.err = text.error();
            return r;
        }
        EXPECT_TRUE(text->has_value());
        if (!*text) return r;
        host::SessionConfig c = config(**text);
        c.notepad.encoding = "UTF-8";
        c.notepad.pageBreaks = true;
        std::ostringstream err;
        r.status = host::planOnly(c, volumes, err, r.plan, &input);
        r.err = err.str();
        r.whole = input.whole();
        r.made = input.wholeLineBytes();
        r.text = slurp(**text);
        return r;
    }
};

constexpr std::uint64_t kAll = UINT64_MAX;

TEST_F(BookPlan, TheTextMadeInPartPlansTheRunAsTheWholeBookDoes) {
    // About three runs' worth of pages.
    const fs::path book = dir.write("long.fb2", longFb2(400));
    const Planned whole = plan(book, kAll, false);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_TRUE(whole.whole);
    ASSERT_FALSE(whole.plan.counted);
    ASSERT_EQ(whole.plan.starts.size(), 2u);
    EXPECT_NE(whole.err.find("only the first 2000 are made"), std::string::npos) << whole.err;
    // From a first stretch of a page or two, of a few hundred pages, and of most of a run.
    for (const std::uint64_t first : {std::uint64_t{1} << 10, host::kFirstTextBytes, std::uint64_t{1} << 20}) {
        SCOPED_TRACE(first);
        const Planned got = plan(book, first, false);
        ASSERT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.err, whole.err) << "the run tells of the book past it otherwise";
        EXPECT_FALSE(got.whole);
        EXPECT_GT(got.made, first) << "the text was not made on past its first stretch";
        EXPECT_LT(got.made, whole.text.size() / 2) << "the text was made far past the run's pages";
        EXPECT_EQ(got.plan.pages, whole.plan.pages);
        EXPECT_EQ(got.plan.counted, whole.plan.counted);
        EXPECT_EQ(got.plan.starts, whole.plan.starts);
        EXPECT_EQ(got.plan.chapters, whole.plan.chapters);
        EXPECT_EQ(got.plan.ends.front(), whole.plan.ends.front());
        // The run's pages come from the text before the next run's start, the same in both.
        const std::uint64_t shown = whole.plan.starts[1];
        ASSERT_GE(got.text.size(), shown);
        EXPECT_TRUE(got.text.compare(0, shown, whole.text, 0, shown) == 0);
    }
}

TEST_F(BookPlan, ABookShorterThanARunIsMadeToItsEnd) {
    // A few hundred pages, more text than the first stretch.
    const fs::path book = dir.write("short.fb2", longFb2(30));
    const Planned whole = plan(book, kAll, false);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_TRUE(whole.plan.counted);
    ASSERT_GT(whole.text.size(), std::uint64_t{64} << 10);
    const Planned got = plan(book, 4 << 10, false);
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_TRUE(got.whole);
    EXPECT_EQ(got.text, whole.text);
    EXPECT_TRUE(got.plan.counted);
    EXPECT_EQ(got.plan.pages, whole.plan.pages);
    EXPECT_EQ(got.plan.starts, whole.plan.starts);
}

TEST_F(BookPlan, VolumesCountTheWholeBook) {
    const fs::path book = dir.write("long.fb2", longFb2(400));
    const Planned whole = plan(book, kAll, true);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_GE(whole.plan.starts.size(), 3u);
    const Planned got = plan(book, host::kFirstTextBytes, true);
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_TRUE(got.whole);
    EXPECT_EQ(got.text, whole.text);
    EXPECT_TRUE(got.plan.counted);
    EXPECT_EQ(got.plan.pages, whole.plan.pages);
    EXPECT_EQ(got.plan.starts, whole.plan.starts);
    EXPECT_EQ(got.plan.ends, whole.plan.ends);
    EXPECT_EQ(got.err, whole.err);
}

TEST_F(BookPlan, AFaultInTheTextTheRunNeedsStopsItAndOnePastItIsNotThisRunsToTell) {
    const std::string book = longFb2(400);
    // A tag closed by another's name, some way into the book, its end whole.
    auto brokenAt = [&](std::size_t at) {
        const std::size_t p = book.find("</p>", at);
        return book.substr(0, p) + "</q>" + book.substr(p + 4);
    };
    const std::size_t inRun = 600 << 10, pastRun = book.size() - (200 << 10);
    const Planned early = plan(dir.write("early.fb2", brokenAt(inRun)), host::kFirstTextBytes, false);
    EXPECT_EQ(early.status, 2);
    EXPECT_NE(
        early.err.find("cannot read the document \"" + (dir / "early.fb2").string() + "\": as an FB2 book, line "),
        std::string::npos)
        << early.err;
    const Planned late = plan(dir.write("late.fb2", brokenAt(pastRun)), host::kFirstTextBytes, false);
    EXPECT_EQ(late.status, 0) << late.err;
    EXPECT_FALSE(late.whole);
    // Volumes need the whole book, and so find it.
    const Planned inVolumes = plan(dir / "late.fb2", host::kFirstTextBytes, true);
    EXPECT_EQ(inVolumes.status, 2);
    EXPECT_NE(inVolumes.err.find("as an FB2 book, line "), std::string::npos) << inVolumes.err;
}

}  // namespace
