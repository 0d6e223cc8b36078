// A card made in this process, where a test reaches into each book's
// machine: a full disk in one book stops the card as it stops that book
// alone, and the books beside it end whole or cut short at a whole page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "Child.h"
#include "app/PageImage.h"
#include "app/RunFixture.h"
#include "host/CardPlan.h"
#include "host/CardRun.h"
#include "platform/win32/FaultInjection.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/WorkAhead.h"

namespace {

namespace fs = std::filesystem;
using app_tests::fileBytes;

class CardRuns : public app_tests::RunFixture {
protected:
    // The books a.txt, b.txt, c.txt, d.txt; `longLast`: d.txt far longer than the others.
    std::vector<fs::path> books(bool longLast = false) const {
        std::vector<fs::path> docs;
        const std::size_t sizes[] = {12'000, 9'000, 10'000, longLast ? 300'000u : 14'000u};
        for (std::size_t k = 0; k < std::size(sizes); ++k)
            docs.push_back(dir.write(std::string(1, static_cast<char>('a' + k)) + ".txt",
                                     host_test::book(sizes[k]).substr(k * 9)));
        return docs;
    }

    host::CardOptions card(const std::vector<fs::path>& docs, int jobs) const {
        host::CardOptions o;
        o.documents = docs;
        o.base = config(docs.front());
        o.base.outDir = dir / "card";
        o.outAsGiven = o.base.outDir;
        o.jobs = jobs;
        o.clockStart = app_tests::kStartTicks;
        return o;
    }

    // The book made alone, with `onYield` on its machine.
    app_tests::RunResult alone(const fs::path& doc, std::function<void(win32::Machine&, app::Form1&)> onYield = {},
                               std::string* said = nullptr) const {
        host::SessionConfig c = config(doc);
        c.outDir = dir / ("alone-" + doc.stem().string());
        fs::create_directories(c.outDir);
        std::ostringstream errors;
        host::HeadlessOptions o;
        o.errors = &errors;
        o.onYield = std::move(onYield);
        app_tests::RunResult r = run(c, o);
        if (said != nullptr) *said = errors.str();
        return r;
    }

    static std::vector<fs::path> pagesIn(const fs::path& media) {
        std::vector<fs::path> pages;
        for (int n = 10000; fs::exists(media / ("B" + std::to_string(n) + ".jpg")); ++n)
            pages.push_back(media / ("B" + std::to_string(n) + ".jpg"));
        return pages;
    }
};

// The disk is full from the first page file the machine writes on.
std::function<void(win32::Machine&, app::Form1&)> fullDisk() {
    return [set = false](win32::Machine& m, app::Form1&) mutable {
        if (set) return;
        set = true;
        m.faults().write = {1, 0, ENOSPC};
    };
}

class FullDisk : public CardRuns, public ::testing::WithParamInterface<int> {};

TEST_P(FullDisk, InTheThirdBookStopsTheCardAsItStopsThatBookAloneAndTheOthersStayWhole) {
    const int jobs = GetParam();
    // The last book is long: side by side, the card stops it before its end.
    const std::vector<fs::path> docs = books(true);
    std::string aloneSaid;
    const app_tests::RunResult failing = alone(docs[2], fullDisk(), &aloneSaid);
    ASSERT_EQ(failing.status, 1) << aloneSaid;
    ASSERT_FALSE(failing.messages.empty());

    host::CardOptions o = card(docs, jobs);
    std::ostringstream messages, err;
    o.messages = &messages;
    auto onThird = fullDisk();
    o.onYield = [&](std::size_t k, win32::Machine& m, app::Form1& form) {
        if (k == 2) onThird(m, form);
    };
    EXPECT_EQ(host::runCard(o, err), 1);
    const std::string said = err.str();

    // What the book says alone, it says in the card under its name.
    std::string expected;
    for (const std::string& line : failing.messages) expected += "c.txt: " + line + "\n";
    EXPECT_NE(messages.str().find(expected), std::string::npos) << messages.str();
    EXPECT_NE(said.find("folivex: the card stopped at book 3 of 4, c.txt, in " + (dir / "card").string() +
                        "/DCIM/102MEDIA (status 1)\n"),
              std::string::npos)
        << said;

    // The books beside it: made whole, or ended at a whole page when the
    // card stopped; with one job, those after it are not made. Side by side,
    // a book whose turn had not come when the card stopped is not made
    // either.
    for (const std::size_t k : {0, 1, 3}) {
        const std::string name = docs[k].filename().string();
        const fs::path media = dir / "card" / "DCIM" / (std::to_string(100 + k) + "MEDIA");
        const std::vector<fs::path> got = pagesIn(media);
        const app_tests::RunResult whole = alone(docs[k]);
        ASSERT_GE(whole.pages.size(), 3u);
        const bool notMade = said.find("folivex: " + name + ": not made\n") != std::string::npos;
        if (jobs == 1) {
            if (k == 3) {
                EXPECT_FALSE(fs::exists(media));
                EXPECT_TRUE(notMade) << said;
                continue;
            }
            EXPECT_EQ(got.size(), whole.pages.size()) << name;
        }
        if (notMade) {
            EXPECT_FALSE(fs::exists(media)) << name;
            continue;
        }
        const bool made = got.size() == whole.pages.size();
        if (k == 3) {
            EXPECT_FALSE(made) << "the long book was not stopped";
        }
        EXPECT_NE(said.find(made ? " pages in " + media.string() + " (B10000.jpg"
                                 : "folivex: " + name + ": stopped as another book failed: "),
                  std::string::npos)
            << said;
        ASSERT_LE(got.size(), whole.pages.size()) << name;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(fileBytes(got[i]), fileBytes(whole.pages[i])) << got[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, FullDisk, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "Jobs"; });

TEST_F(CardRuns, EachBooksMachineWorksAheadOnItsShareOfTheCores) {
    if (std::getenv("FOLIVEX_WORK_AHEAD") != nullptr) GTEST_SKIP() << "FOLIVEX_WORK_AHEAD sets every machine's";
    const std::vector<fs::path> docs = books();
    for (const int jobs : {1, 2, 4}) {
        host::CardOptions o = card(docs, jobs);
        std::vector<win32::WorkAhead::Threads> seen(docs.size(), win32::WorkAhead::Threads::ByCores);
        o.onYield = [&](std::size_t k, win32::Machine& m, app::Form1&) { seen[k] = m.workAhead().threads(); };
        std::ostringstream err;
        ASSERT_EQ(host::runCard(o, err), 0) << err.str();
        const auto expected = host::workAheadFor(host::coresPerBook(host::usableCores(), jobs, docs.size()));
        for (std::size_t k = 0; k < docs.size(); ++k) EXPECT_EQ(seen[k], expected) << "-j " << jobs << ", book " << k;
    }
}

TEST_F(CardRuns, OneProgressLineStandsForTheWholeCard) {
    const std::vector<fs::path> docs = books();
    host::CardOptions o = card(docs, 2);
    std::ostringstream progress, err;
    o.progress = &progress;
    ASSERT_EQ(host::runCard(o, err), 0) << err.str();
    std::size_t pages = 0;
    for (std::size_t k = 0; k < docs.size(); ++k)
        pages += pagesIn(dir / "card" / "DCIM" / (std::to_string(100 + k) + "MEDIA")).size();
    const std::string shown = progress.str();
    const std::string end = "\rpage " + std::to_string(pages) + " of " + std::to_string(pages) + ", 4 of 4 books made";
    ASSERT_GE(shown.size(), end.size());
    EXPECT_NE(shown.rfind(end), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("\n")) << shown;
    // No book's own line: the card's counts all of them.
    EXPECT_EQ(shown.find("of the document"), std::string::npos) << shown;
}

}  // namespace
