// Long books, room on the output folder, and Notepad's font, as a user meets them.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Child.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

using testing_support::slurp;

// `env`: assignments put before the command, such as "TMPDIR='/x'".
Outcome runFolivex(const testing_support::TempDir& dir, const std::vector<std::string>& args,
                   const std::string& env = "") {
    std::string cmd = env + " '" + FOLIVEX_EXE + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >'" + (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "' </dev/null";
    const int raw = std::system(cmd.c_str());
    return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "stdout"), slurp(dir / "stderr")};
}

std::size_t pagesIn(const fs::path& dir, const std::string& media = "100MEDIA") {
    std::size_t n = 0;
    for (int i = 10000; fs::exists(dir / "DCIM" / media / ("B" + std::to_string(i) + ".jpg")); ++i) ++n;
    return n;
}

using host_test::book;

TEST(Book, AThreeMillionCharacterBookComesOutAsVolumesInOneDcimInOrderByFolderNameAndDate) {
    testing_support::TempDir dir;
    const fs::path doc = dir.write("long.txt", book(3'000'000));
    // The volumes read the book in place: nothing goes to the temporary folder.
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    const Outcome o =
        runFolivex(dir, {doc.string(), "--out", (dir / "out").string(), "--volumes"}, "TMPDIR='" + tmp.string() + "'");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_empty(tmp));
    // "the book needs N pages and a run stops at 2000; capturing it as K volumes"
    const auto at = o.err.find("the book needs ");
    ASSERT_NE(at, std::string::npos) << o.err;
    const std::size_t needed = std::stoul(o.err.substr(at + 15));
    const std::size_t volumes = (needed + 1999) / 2000;
    ASSERT_GE(volumes, 2u);
    EXPECT_NE(o.err.find("capturing it as " + std::to_string(volumes) + " volumes"), std::string::npos) << o.err;

    // One DCIM holds the volumes as 100MEDIA, 101MEDIA ..., nothing else.
    std::vector<std::string> folders;
    for (const auto& e : fs::directory_iterator(dir / "out" / "DCIM")) folders.push_back(e.path().filename().string());
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < volumes; ++k) expected.push_back(std::to_string(100 + k) + "MEDIA");
    ASSERT_EQ(folders, expected);

    // Through the whole book, in (folder, name) order, the pages' dates rise;
    // each volume's first page is dated three days after the last of the one before.
    constexpr std::int64_t kDay = 86400;
    std::size_t distinct = 0;
    std::int64_t previous = 0;
    for (std::size_t k = 0; k < volumes; ++k) {
        const fs::path media = dir / "out" / "DCIM" / folders[k];
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(media)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        const std::size_t files = names.size();
        ASSERT_GE(files, 1u);
        EXPECT_EQ(files, pagesIn(media.parent_path().parent_path(), folders[k])) << "B10000.jpg on, no gap";
        // A full volume is a run of 2000 passes; the last one ends without
        // a copy of its last page.
        if (k + 1 < volumes) {
            EXPECT_EQ(files, 2000u) << folders[k];
        }
        if (files >= 2) {
            EXPECT_NE(slurp(media / names[files - 1]), slurp(media / names[files - 2])) << folders[k];
        }
        distinct += files;
        for (std::size_t i = 0; i < files; ++i) {
            struct stat st {};
            ASSERT_EQ(::stat((media / names[i]).c_str(), &st), 0);
            const std::int64_t dated = st.st_mtim.tv_sec;
            if (k > 0 && i == 0) {
                EXPECT_EQ(dated / kDay, previous / kDay + 3) << folders[k] << " " << names[i];
            }
            EXPECT_GT(dated, previous) << folders[k] << " " << names[i];
            previous = dated;
        }
    }
    // Together the volumes show every screenful of the book once, each volume
    // as many as planned.
    EXPECT_EQ(distinct, needed);
    EXPECT_EQ(o.err.find("planned"), std::string::npos) << o.err;
}

TEST(Book, WithoutVolumesALongBookIsToldItStopsAt2000) {
    testing_support::TempDir dir;
    const fs::path doc = dir.write("long.txt", book(1'500'000));
    const Outcome o = runFolivex(dir, {doc.string(), "--out", (dir / "out").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("more than 2000 pages"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("--volumes"), std::string::npos) << o.err;
    EXPECT_EQ(pagesIn(dir / "out"), 2000u);
}

// Pages of one line make a book of 1000 volumes from 2 million short lines:
// counting stops once it passes the 900th volume, and the refusal says so.
TEST(Book, ABookOfMoreVolumesThanDcimNumbersIsRefusedOnceTheCountPassesTheLast) {
    testing_support::TempDir dir;
    std::string lines;
    for (int i = 0; i < 2'000'000; ++i) lines += "x\n";
    const fs::path doc = dir.write("long.txt", lines);
    const Outcome o = runFolivex(
        dir, {doc.string(), "--page", "64x64", "--font-size", "32", "--volumes", "--out", (dir / "out").string()});
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_EQ(o.err,
              "folivex: the book needs more than 1800000 pages: at least 901 volumes of 2000, and DCIM numbers 900 "
              "folders at most, 100MEDIA to 999MEDIA\n");
    EXPECT_FALSE(fs::exists(dir / "out" / "DCIM"));
}

TEST(Book, AFolderWithoutRoomForThePagesIsRefusedBeforeAnythingIsWritten) {
    testing_support::TempDir dir;
    const fs::path small = dir / "small";
    fs::create_directories(small);
    if (::geteuid() != 0 || ::mount("folivex-test", small.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "needs root to mount a small file system";
    const fs::path doc = dir.write("book.txt", book(200'000));
    const Outcome o = runFolivex(dir, {doc.string(), "--out", (small / "out").string()});
    ::umount(small.c_str());
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("not enough room"), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty());
}

TEST(Book, ARerunFitsWhereTheFirstRunFitBecauseItReplacesItsPages) {
    testing_support::TempDir dir;
    const fs::path small = dir / "small";
    fs::create_directories(small);
    // About 25 pages of some 47 KiB: room for them by the check's measure,
    // and not for them twice.
    if (::geteuid() != 0 || ::mount("folivex-test", small.c_str(), "tmpfs", 0, "size=2m") != 0)
        GTEST_SKIP() << "needs root to mount a small file system";
    const fs::path doc = dir.write("book.txt", book(10'000));
    const Outcome first = runFolivex(dir, {doc.string(), "--out", (small / "out").string()});
    const std::size_t pages = pagesIn(small / "out");
    const Outcome again = runFolivex(dir, {doc.string(), "--out", (small / "out").string()});
    const std::size_t pagesAgain = pagesIn(small / "out");
    // A second book in another folder of the same card finds no room.
    const Outcome other = runFolivex(dir, {doc.string(), "--out", (small / "other").string()});
    ::umount(small.c_str());
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_GE(pages, 20u);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(pagesAgain, pages);
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find("not enough room"), std::string::npos) << other.err;
}

TEST(Book, AFontThatCannotBeFoundIsRefusedWithStatus2) {
    testing_support::TempDir dir;
    const fs::path doc = dir.write("book.txt", "text\n");
    for (const char* font : {"No Such Font Family", "/no/such/font.ttf"}) {
        const Outcome o = runFolivex(dir, {doc.string(), "--out", (dir / "out").string(), "--font", font});
        EXPECT_EQ(o.status, 2) << font;
        EXPECT_NE(o.err.find("cannot use the font"), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir / "out")) << font;
    }
}

TEST(Book, OtherFontsAndSizesGiveOtherPagesOfWholeLines) {
    testing_support::TempDir dir;
    const fs::path doc = dir.write("book.txt", book(20'000));
    const Outcome plain = runFolivex(dir, {doc.string(), "--out", (dir / "plain").string()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string first = slurp(dir / "plain" / "DCIM" / "100MEDIA" / "B10000.jpg");
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    const std::vector<Case> cases = {
        {{"--font", "DejaVu Serif"}, "serif"},
        {{"--font", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}, "file"},
        {{"--font-size", "8"}, "small"},
        {{"--font-size", "32"}, "large"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{doc.string(), "--out", (dir / c.out).string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = runFolivex(dir, args);
        EXPECT_EQ(o.status, 0) << c.out << ": " << o.err;
        EXPECT_GE(pagesIn(dir / c.out), 3u) << c.out;
        EXPECT_NE(slurp(dir / c.out / "DCIM" / "100MEDIA" / "B10000.jpg"), first) << c.out;
    }
    // Smaller text makes fewer pages, larger text more.
    EXPECT_LT(pagesIn(dir / "small"), pagesIn(dir / "plain"));
    EXPECT_GT(pagesIn(dir / "large"), pagesIn(dir / "plain"));
}

}  // namespace
