// A run stopped from outside, as a user or a system stops it: stop signals
// end it as a close of the window does, a second one at once, and even
// SIGKILL leaves pages that a rerun makes whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "Child.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host_test::Child;
using host_test::PageKind;

constexpr int kDaySeconds = 24 * 60 * 60;

class Stopped : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    fs::path pages = dir / "out" / "DCIM" / "100MEDIA";

    std::unique_ptr<Child> start(const fs::path& doc) const {
        return std::make_unique<Child>(std::vector<std::string>{doc.string(), "--out", (dir / "out").string()},
                                       dir / "stdout", dir / "stderr");
    }

    // Page files B10000.jpg onwards, in order, up to the first missing one;
    // and no other file in the folder but temporaries.
    std::vector<fs::path> pageFiles() const {
        std::vector<fs::path> files;
        for (int i = 10000; fs::exists(pages / ("B" + std::to_string(i) + ".jpg")); ++i)
            files.push_back(pages / ("B" + std::to_string(i) + ".jpg"));
        std::size_t others = 0;
        for (const auto& e : fs::directory_iterator(pages)) others += !e.path().filename().string().ends_with(".~new");
        EXPECT_EQ(others, files.size()) << "page files out of order";
        return files;
    }

    // Every page a whole JPEG, except at most one whole bitmap: the last,
    // whose conversion the stop cut short. With `lastUnchecked` the last
    // page is not looked at.
    void expectWholePages(const std::vector<fs::path>& files, const std::string& when,
                          bool lastUnchecked = false) const {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const PageKind kind = host_test::pageKind(files[i]);
            const bool last = i + 1 == files.size();
            if (last && (lastUnchecked || kind == PageKind::Bitmap)) continue;
            EXPECT_EQ(kind, PageKind::Jpeg)
                << when << ": " << files[i].filename() << " of " << files.size() << " pages is "
                << (kind == PageKind::Bitmap ? "a bitmap" : "cut short") << ", " << fs::file_size(files[i])
                << " bytes beginning '" << host_test::slurp(files[i]).substr(0, 2) << "'";
        }
    }
};

struct StopCase {
    int sig;
    const char* name;
    int afterFirstPageUs;  // a page takes a few milliseconds
    friend void PrintTo(const StopCase& c, std::ostream* os) {
        *os << c.name << " after " << c.afterFirstPageUs << " us";
    }
};

class StopSignals : public Stopped, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignals, FinishThePageAndEndWith128PlusTheSignal) {
    const StopCase c = GetParam();
    const fs::path doc = dir.write("long.txt", host_test::book(900'000));
    auto child = start(doc);
    ASSERT_TRUE(host_test::waitForFile(pages / "B10000.jpg", *child, 60s)) << host_test::slurp(dir / "stderr");
    std::this_thread::sleep_for(std::chrono::microseconds(c.afterFirstPageUs));
    child->signal(c.sig);
    const auto status = child->wait(30s);
    ASSERT_TRUE(status.has_value()) << "still running after " << c.name;
    EXPECT_EQ(*status, 128 + c.sig);

    const std::string err = host_test::slurp(dir / "stderr");
    const std::string said = std::string("stopped by ") + c.name + " after ";
    const std::size_t at = err.find(said);
    ASSERT_NE(at, std::string::npos) << err;
    const std::size_t count = std::strtoul(err.c_str() + at + said.size(), nullptr, 10);
    ASSERT_NE(err.find(" page", at + said.size()), std::string::npos) << err;
    const std::vector<fs::path> files = pageFiles();
    EXPECT_EQ(count, files.size());
    ASSERT_GE(files.size(), 1u);
    EXPECT_LT(files.size(), 2000u);
    // As after a close: the feedback message, and the page being made finished.
    EXPECT_NE(host_test::slurp(dir / "stdout").find("Все пожелания"), std::string::npos);
    for (const auto& f : files) EXPECT_EQ(host_test::pageKind(f), PageKind::Jpeg) << f.filename();
    EXPECT_TRUE(host_test::temporariesUnder(dir / "out").empty());
    // Pages are dated three days apart, the last one too.
    struct stat first {
    }, last{};
    ASSERT_EQ(::stat(files.front().c_str(), &first), 0);
    ASSERT_EQ(::stat(files.back().c_str(), &last), 0);
    const auto days = static_cast<double>(last.st_mtime - first.st_mtime) / kDaySeconds;
    EXPECT_NEAR(days, 3.0 * static_cast<double>(files.size() - 1), 0.01);
}

INSTANTIATE_TEST_SUITE_P(AtMomentsOfAPage, StopSignals,
                         ::testing::Values(StopCase{SIGINT, "SIGINT", 0}, StopCase{SIGINT, "SIGINT", 1300},
                                           StopCase{SIGINT, "SIGINT", 4100}, StopCase{SIGTERM, "SIGTERM", 300},
                                           StopCase{SIGTERM, "SIGTERM", 2200}, StopCase{SIGTERM, "SIGTERM", 9700},
                                           StopCase{SIGHUP, "SIGHUP", 700}, StopCase{SIGHUP, "SIGHUP", 3100},
                                           StopCase{SIGHUP, "SIGHUP", 15000}),
                         [](const ::testing::TestParamInfo<StopCase>& p) {
                             return std::string(p.param.name) + "After" + std::to_string(p.param.afterFirstPageUs) +
                                    "us";
                         });

TEST_F(Stopped, TheCountIncludesEarlierPagesSpeltInOtherLetters) {
    // The machine finds "b10001.JPG" for B10001.jpg and writes the new page there.
    for (int i = 0; i < 3; ++i) dir.write("out/DCIM/100MEDIA/b1000" + std::to_string(i) + ".JPG", "an earlier page");
    const fs::path doc = dir.write("long.txt", host_test::book(900'000));
    auto child = start(doc);
    ASSERT_TRUE(host_test::waitForFile(pages / "B10003.jpg", *child, 60s)) << host_test::slurp(dir / "stderr");
    child->signal(SIGTERM);
    ASSERT_EQ(child->wait(30s), 128 + SIGTERM);
    std::size_t jpegs = 0;
    for (const auto& e : fs::directory_iterator(pages)) {
        EXPECT_EQ(host_test::pageKind(e.path()), PageKind::Jpeg) << e.path().filename();
        ++jpegs;
    }
    const std::string err = host_test::slurp(dir / "stderr");
    EXPECT_NE(err.find("after " + std::to_string(jpegs) + " pages"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(pages / "b10001.JPG"));
}

TEST_F(Stopped, ASecondSignalEndsAtOnceAndLeavesNoTemporary) {
    const fs::path doc = dir.write("long.txt", host_test::book(900'000));
    for (int round = 0; round < 5; ++round) {
        fs::remove_all(dir / "out");
        auto child = start(doc);
        ASSERT_TRUE(host_test::waitForFile(pages / "B10000.jpg", *child, 60s)) << host_test::slurp(dir / "stderr");
        std::this_thread::sleep_for(std::chrono::microseconds(900 * round));
        // Held still, it takes both signals the moment it goes on: SIGINT
        // first (the lower number), then SIGTERM while the page is unfinished.
        child->hold();
        child->signal(SIGTERM);
        child->signal(SIGINT);
        child->signal(SIGCONT);
        const auto status = child->wait(30s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 128 + SIGTERM);
        const std::string err = host_test::slurp(dir / "stderr");
        EXPECT_NE(err.find("stopped at once by a second signal"), std::string::npos) << err;
        EXPECT_EQ(err.find("stopped by"), std::string::npos) << err;
        EXPECT_TRUE(host_test::temporariesUnder(dir / "out").empty());
        // The pages before the one it was making are untouched; what a
        // sudden end leaves of that one is the SIGKILL test's matter.
        expectWholePages(pageFiles(), "round " + std::to_string(round), true);
    }
}

// SIGKILL cannot be caught: whatever the moment, the pages are whole or the
// one being converted is still its whole bitmap, and the next run on the
// folder removes what was left and gives JPEGs only.
TEST_F(Stopped, KilledAtTwentyMomentsTheRerunGivesJpegsOnly) {
    const fs::path doc = dir.write("book.txt", host_test::book(60'000));
    for (int moment = 0; moment < 20; ++moment) {
        const std::string when = "killed " + std::to_string(moment * 700) + " us after the first page";
        {
            auto child = start(doc);
            ASSERT_TRUE(host_test::waitForFile(pages / "B10000.jpg", *child, 60s)) << host_test::slurp(dir / "stderr");
            std::this_thread::sleep_for(std::chrono::microseconds(moment * 700));
            child->signal(SIGKILL);
            ASSERT_TRUE(child->wait(30s).has_value());
        }
        expectWholePages(pageFiles(), when);

        auto rerun = start(doc);
        const auto status = rerun->wait(60s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << when << ": " << host_test::slurp(dir / "stderr");
        const std::vector<fs::path> files = pageFiles();
        EXPECT_GE(files.size(), 100u);
        for (const auto& f : files) EXPECT_EQ(host_test::pageKind(f), PageKind::Jpeg) << when << ": " << f.filename();
        EXPECT_TRUE(host_test::temporariesUnder(dir / "out").empty()) << when;
        fs::remove_all(dir / "out");
    }
}

}  // namespace
