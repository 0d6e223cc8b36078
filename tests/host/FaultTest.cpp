// Faults from outside a run, each ending it with its own status and a line
// that says what happened: standard output that cannot be written, standard
// error that is full, a file size limit, font files that are no files,
// signals before the first page, another run on the same folders, pages and
// folders taken away mid-run, folders that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>
#include <thread>

#include "Child.h"
#include "MadeLine.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host_test::Child;
using host_test::ChildSetup;
using host_test::PageKind;

struct Outcome {
    std::optional<int> status;
    std::string out, err;
};

class Faults : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    fs::path out = dir / "out";
    fs::path pages = out / "DCIM" / "100MEDIA";

    std::unique_ptr<Child> start(std::vector<std::string> args, const ChildSetup& setup = {},
                                 const fs::path& stdoutFile = {}) const {
        return std::make_unique<Child>(args, stdoutFile.empty() ? dir / "stdout" : stdoutFile, dir / "stderr",
                                       fs::path{}, setup);
    }

    Outcome finish(Child& child, std::chrono::milliseconds limit = 120s) const {
        Outcome o;
        o.status = child.wait(limit);
        o.out = host_test::slurp(dir / "stdout");
        o.err = host_test::slurp(dir / "stderr");
        return o;
    }

    Outcome run(std::vector<std::string> args, const ChildSetup& setup = {}, const fs::path& stdoutFile = {}) const {
        auto child = start(std::move(args), setup, stdoutFile);
        return finish(*child);
    }

    static std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }

    std::size_t pageCount(const fs::path& folder) const {
        std::size_t n = 0;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            n += it->path().extension() == ".jpg";
        return n;
    }
};

// Standard output that cannot be written: the pages are made, but the run
// ends with status 1 and says so, as the core utilities do.
struct StdoutCase {
    const char* name;
    std::vector<std::string> args;  // --out DIR is added
    enum { Full, Closed, Unread } kind;
    const char* message;
};
void PrintTo(const StdoutCase& c, std::ostream* os) { *os << c.name; }

class StandardOutput : public Faults, public ::testing::WithParamInterface<StdoutCase> {};

TEST_P(StandardOutput, ThatCannotBeWrittenEndsWithStatus1AndALine) {
    const StdoutCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", out.string()});
    ChildSetup setup;
    setup.closeStdout = c.kind == StdoutCase::Closed;
    setup.stdoutUnread = c.kind == StdoutCase::Unread;
    const Outcome o = run(args, setup, c.kind == StdoutCase::Full ? fs::path("/dev/full") : fs::path{});
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    if (c.args.empty()) {
        EXPECT_EQ(pageCount(pages), 62u) << o.err;  // the sample's book, whole all the same
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardOutput,
    ::testing::Values(
        StdoutCase{"Full", {}, StdoutCase::Full, "folivex: write error: No space left on device\n"},
        StdoutCase{"Closed", {}, StdoutCase::Closed, "folivex: write error: Bad file descriptor\n"},
        StdoutCase{"PipeNoOneReads", {}, StdoutCase::Unread, "folivex: write error: Broken pipe\n"},
        StdoutCase{"HelpIntoAFullDisk", {"--help"}, StdoutCase::Full, "folivex: write error: No space left on device"}),
    [](const auto& p) { return std::string(p.param.name); });

// Standard error a non-blocking pipe that is full when the run has its
// first message to say (a terminal or pipe that another program shares and
// reads late): the message waits for room, and no line is lost.
TEST_F(Faults, AFullNonBlockingStandardErrorLosesNoLine) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_GT(::fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    const std::string filler(static_cast<std::size_t>(::fcntl(ends[1], F_GETPIPE_SZ)), '.');
    ASSERT_EQ(::write(ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    ChildSetup setup;
    setup.stderrFd = ends[1];
    auto child = start({"--out", out.string()}, setup);
    ::close(ends[1]);
    // Read late, once the run has had time to end, then to the end.
    std::this_thread::sleep_for(500ms);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    const Outcome o = finish(*child);
    EXPECT_EQ(o.status, 0) << err;
    ASSERT_GE(err.size(), filler.size());
    EXPECT_EQ(host_test::beforeMadeLine(err.substr(filler.size()), pages.string(), pages, "sample.txt"), "");
}

// "ulimit -f 100": the first bitmap of a page is larger than that. A write
// failure with its message, not death by SIGXFSZ, and nothing half-made.
TEST_F(Faults, AFileSizeLimitIsAWriteFailureThatLeavesNoTemporary) {
    ChildSetup setup;
    setup.fileSizeLimit = 100 * 1024;
    const Outcome o = run({"--out", out.string()}, setup);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("File too large"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("B10000.jpg"), std::string::npos) << o.err;
    EXPECT_TRUE(host_test::temporariesUnder(out).empty());
    EXPECT_EQ(pageCount(pages), 0u);
}

// A font that is not a regular file is refused before the run, at once: a
// FIFO would otherwise hold the run before its first page for ever.
struct FontCase {
    const char* name;
    enum { Fifo, Device, Folder } kind;
    const char* reason;
};
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

class OddFonts : public Faults, public ::testing::WithParamInterface<FontCase> {};

TEST_P(OddFonts, AreRefusedWithStatus2BeforeTheRun) {
    const FontCase& c = GetParam();
    fs::path font = dir / "font.ttf";
    if (c.kind == FontCase::Fifo) {
        ASSERT_EQ(::mkfifo(font.c_str(), 0644), 0);
    }
    if (c.kind == FontCase::Device) font = "/dev/null";
    if (c.kind == FontCase::Folder) fs::create_directory(font);
    auto child = start({"--font", font.string(), "--out", out.string()});
    const Outcome o = finish(*child, 20s);
    ASSERT_TRUE(o.status) << "still waiting on the font";
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("cannot use the font '" + font.string() + "': " + c.reason), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Cases, OddFonts,
                         ::testing::Values(FontCase{"Fifo", FontCase::Fifo, "it is a FIFO"},
                                           FontCase{"Device", FontCase::Device, "it is a device"},
                                           FontCase{"Folder", FontCase::Folder, "it is a folder"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Planning a long book in volumes takes a while before the first page; a
// stop then ends the process at once and says so.
TEST_F(Faults, ASignalBeforeTheFirstPageIsTold) {
    const fs::path doc = dir.write("long.txt", host_test::book(40'000'000));
    auto child = start({doc.string(), "--volumes", "--out", out.string()});
    std::this_thread::sleep_for(300ms);
    child->signal(SIGTERM);
    const Outcome o = finish(*child, 60s);
    EXPECT_EQ(o.status, 143) << o.err;
    EXPECT_NE(o.err.find("folivex: stopped by SIGTERM before the first page; no pages were made\n"), std::string::npos)
        << o.err;
    EXPECT_EQ(pageCount(pages), 0u);
}

// Another run holds a folder this run would write into (as through a bind
// mount, whatever path leads there): this one stops with status 2 naming
// it, and writes nothing into it; a volume's folder stops the book when its
// volume comes.
struct HeldCase {
    const char* name;
    const char* held;         // beneath the output folder
    bool volumes;             // a book of two volumes of one-line pages
    const char* before;       // what the line starts with
    std::size_t pagesBefore;  // page files made in DCIM/100MEDIA before the stop
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldFolders : public Faults, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldFolders, TurnASecondRunAway) {
    const HeldCase& c = GetParam();
    const fs::path held = out / c.held;
    fs::create_directories(held);
    const int fd = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::vector<std::string> args{"--out", out.string()};
    if (c.volumes) {
        std::string lines;
        for (int i = 0; i < 2100; ++i) lines += "x\n";
        args.insert(args.begin(),
                    {dir.write("book.txt", lines).string(), "--volumes", "--page", "64x64", "--font-size", "32"});
    }
    const Outcome o = run(args);
    ::close(fd);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find(std::string("folivex: ") + c.before + "cannot use the folder " + held.string() +
                         ": another folivex run is writing into it\n"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(pageCount(pages), c.pagesBefore);
    EXPECT_EQ(pageCount(held), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldFolders,
                         ::testing::Values(HeldCase{"Dcim", "DCIM", false, "", 0},
                                           HeldCase{"PageFolder", "DCIM/100MEDIA", false, "", 0},
                                           HeldCase{"SecondVolume", "DCIM/101MEDIA", true, "volume 2: ", 2000}),
                         [](const auto& p) { return std::string(p.param.name); });

// A temporary in a page folder that another run holds is that run's, live:
// not a left-over to remove.
TEST_F(Faults, ALiveRunsTemporaryIsNoLeftOver) {
    const fs::path other = out / "DCIM" / "101MEDIA";
    fs::create_directories(other);
    const fs::path live = dir.write("out/DCIM/101MEDIA/B10004.jpg.~new", "being written");
    const fs::path leftOver = dir.write("out/DCIM/100MEDIA/B10004.jpg.~new", "left by a killed run");
    const int fd = ::open(other.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const Outcome o = run({"--out", out.string()});
    ::close(fd);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(fs::exists(leftOver));
}

// Two runs on one card folder reached through a bind mount of its DCIM (or
// of its page folder): the second is refused, the first makes its whole book.
class BindMounts : public Faults, public ::testing::WithParamInterface<const char*> {
protected:
    fs::path mounted;
    void TearDown() override {
        if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
    }
};

TEST_P(BindMounts, ASecondRunOnTheSameFolderStopsWith2AndTheFirstEndsWhole) {
    const std::string folder = GetParam();
    const fs::path other = dir / "other";
    fs::create_directories(out / folder);
    fs::create_directories(other / folder);
    if (::mount((out / folder).c_str(), (other / folder).c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here (needs root): " << std::strerror(errno);
    mounted = other / folder;
    const fs::path doc = dir.write("book.txt", host_test::book(120'000));
    auto first = start({doc.string(), "--out", out.string()});
    ASSERT_TRUE(host_test::waitForFile(pages / "B10002.jpg", *first, 60s)) << host_test::slurp(dir / "stderr");
    // The first holds still, its folders locked, until the second has ended:
    // however slow the machine, the second meets it mid-run.
    first->hold();
    const fs::path err2 = dir / "stderr2";
    Child second({doc.string(), "--out", other.string()}, dir / "stdout2", err2);
    const auto status2 = second.wait(60s);
    first->signal(SIGCONT);
    const Outcome o = finish(*first);
    const std::string e2 = host_test::slurp(err2);
    EXPECT_EQ(status2, 2) << e2;
    EXPECT_NE(
        e2.find("cannot use the folder " + (other / folder).string() + ": another folivex run is writing into it"),
        std::string::npos)
        << e2;
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(host_test::beforeMadeLine(o.err, pages.string(), pages, "book.txt"), "");
    const std::size_t made = pageCount(pages);
    EXPECT_GT(made, 200u);
    for (std::size_t i = 0; i < made; ++i)
        EXPECT_EQ(host_test::pageKind(pages / ("B" + std::to_string(10000 + i) + ".jpg")), PageKind::Jpeg) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, BindMounts, ::testing::Values("DCIM", "DCIM/100MEDIA"), [](const auto& p) {
    return std::string(p.param).find('/') == std::string::npos ? std::string("Dcim") : std::string("PageFolder");
});

// Pages taken from outside while the run goes on (removed, cut short, or
// put out of the way of a folder): the end of the run finds them and says
// so with status 1.
struct TakenCase {
    const char* name;
    enum { Removed, CutShort, ReplacedByAFolder } change;
    const char* says;
};
void PrintTo(const TakenCase& c, std::ostream* os) { *os << c.name; }

class TakenPages : public Faults, public ::testing::WithParamInterface<TakenCase> {};

TEST_P(TakenPages, AreToldAtTheRunsEnd) {
    const TakenCase& c = GetParam();
    const fs::path doc = dir.write("book.txt", host_test::book(60'000));
    auto child = start({doc.string(), "--out", out.string()});
    ASSERT_TRUE(host_test::waitForFile(pages / "B10006.jpg", *child, 60s)) << host_test::slurp(dir / "stderr");
    // Held still, so that the run cannot reach its end meanwhile. It reads
    // back only its last two pages: these three are safe to take.
    child->hold();
    for (const char* taken : {"B10001.jpg", "B10002.jpg", "B10003.jpg"}) {
        if (c.change == TakenCase::CutShort) {
            fs::resize_file(pages / taken, 1000);
            continue;
        }
        ASSERT_TRUE(fs::remove(pages / taken)) << taken;
        if (c.change == TakenCase::ReplacedByAFolder) fs::create_directory(pages / taken);
    }
    child->signal(SIGCONT);
    const Outcome o = finish(*child);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find(std::string("folivex: 3 pages made by this run are ") + c.says +
                         " at its end (B10001.jpg \xE2\x80\xA6)\n"),
              std::string::npos)
        << o.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, TakenPages,
                         ::testing::Values(TakenCase{"Removed", TakenCase::Removed, "missing"},
                                           TakenCase{"CutShort", TakenCase::CutShort, "not whole"},
                                           TakenCase{"ReplacedByAFolder", TakenCase::ReplacedByAFolder, "missing"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Pages removed from outside as fast as they come: the run stops at the
// first it reads back, naming that page file, where it is, and why it is
// not there. A page taken between its bitmap and its conversion is named
// by the call that failed on it; one taken later, by the check of the pages
// the run made.
TEST_F(Faults, APageRemovedThatTheRunReadsBackStopsItNamingTheFile) {
    const fs::path doc = dir.write("book.txt", host_test::book(400'000));
    auto child = start({doc.string(), "--out", out.string()});
    ASSERT_TRUE(host_test::waitForFile(pages / "B10002.jpg", *child, 60s)) << host_test::slurp(dir / "stderr");
    std::optional<int> status;
    for (auto until = std::chrono::steady_clock::now() + 120s; !status && std::chrono::steady_clock::now() < until;) {
        std::error_code ec;
        for (fs::directory_iterator it(pages, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".jpg") fs::remove(it->path(), ec);
        status = child->wait(5ms);
    }
    const std::string err = host_test::slurp(dir / "stderr");
    EXPECT_EQ(status, 1) << err;
    const std::string folder = std::regex_replace(pages.string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    const std::regex told(R"(folivex: (the page file (B1[0-9]{4}\.jpg) \()" + folder +
                          R"(/\2\) that this run made is gone|C:\\Folivex\\DCIM\\100MEDIA\\(B1[0-9]{4}\.jpg) \()" +
                          folder + R"(/\3\)): No such file or directory)");
    EXPECT_TRUE(std::regex_search(err, told)) << err;
}

// The page folder moved or replaced while the run goes on: the run stops
// with status 1 naming the folder and what became of it, and writes nothing
// into a folder that took its place.
struct ReplacedCase {
    const char* name;
    enum { Moved, Link, OtherFolder } change;
    const char* says;
};
void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.name; }

class ReplacedFolders : public Faults, public ::testing::WithParamInterface<ReplacedCase> {};

TEST_P(ReplacedFolders, StopTheRunWithStatus1NamingTheFolder) {
    const ReplacedCase& c = GetParam();
    const fs::path doc = dir.write("book.txt", host_test::book(400'000));
    auto child = start({doc.string(), "--out", out.string()});
    ASSERT_TRUE(host_test::waitForFile(pages / "B10003.jpg", *child, 60s)) << host_test::slurp(dir / "stderr");
    child->hold();
    const fs::path moved = out / "moved";
    fs::rename(pages, moved);
    if (c.change == ReplacedCase::Link) fs::create_directory_symlink(moved, pages);
    if (c.change == ReplacedCase::OtherFolder) fs::create_directory(pages);
    child->signal(SIGCONT);
    const Outcome o = finish(*child);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("folivex: the folder " + pages.string() + " " + c.says + " during the run"), std::string::npos)
        << o.err;
    if (c.change == ReplacedCase::OtherFolder) {
        EXPECT_EQ(namesIn(pages), std::vector<std::string>{});
    }
    EXPECT_TRUE(host_test::temporariesUnder(moved).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplacedFolders,
                         ::testing::Values(ReplacedCase{"MovedAway", ReplacedCase::Moved, "was removed or moved away"},
                                           ReplacedCase{"ReplacedByALink", ReplacedCase::Link,
                                                        "was replaced by a symbolic link"},
                                           ReplacedCase{"ReplacedByAnotherFolder", ReplacedCase::OtherFolder,
                                                        "was replaced by another folder"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The reasons a page folder cannot be made are the true ones.
TEST_F(Faults, AnOutputFolderThatCannotBeWrittenSaysPermissionDenied) {
    if (!testing_support::ordinaryUserMayRun(FOLIVEX_EXE))
        GTEST_SKIP() << "an ordinary user cannot reach " << FOLIVEX_EXE << " to run it";
    fs::create_directories(out);
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
    ChildSetup setup;
    setup.user = 65534;
    const Outcome o = run({"--out", out.string()}, setup);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find("cannot use the folder " + (out / "DCIM").string() + ": Permission denied"), std::string::npos)
        << o.err;
}

class ReadOnlyMount : public Faults {
protected:
    bool mounted = false;
    void TearDown() override {
        if (mounted) ::umount2(out.c_str(), MNT_DETACH);
    }
};

TEST_F(ReadOnlyMount, AnEmptyOutputFolderOnItSaysReadOnly) {
    fs::create_directories(out);
    if (::mount("tmpfs", out.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "no read-only mount here (needs root): " << std::strerror(errno);
    mounted = true;
    const Outcome o = run({"--out", out.string()});
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find("cannot use the folder " + (out / "DCIM").string() + ": Read-only file system"),
              std::string::npos)
        << o.err;
}

}  // namespace
