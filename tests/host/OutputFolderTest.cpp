// What a run may write and where: one run per output folder, no page
// written through a link, leftovers of a killed run cleared, and --screen
// kept off the document and the page folders.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "Child.h"
#include "MadeLine.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host_test::Child;
using host_test::PageKind;

// What one finished run left behind. The status starts at -1000, which none of the tests expects,
// so a run that gives no status in time fails its check instead of passing as 0.
struct Outcome {
    int status = -1000;
    std::string out, err;
};

// GoogleTest builds a new fixture for each test, so no test sees another's files. The three paths
// are initialised in the order they are declared: out needs dir and pages needs out, so that order
// must stay.
class OutputFolder : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    // Just a path at this point: nothing here creates the folder, and some tests rely on its
    // absence to show that a refused run made nothing.
    fs::path out = dir / "out";
    fs::path pages = out / "DCIM" / "100MEDIA";

    // Starts the program and blocks until it ends. Both streams go to files of fixed names that a
    // later run() in the same test uses again, so their text is read into the result here. A child
    // that must overlap a run() needs files of its own.
    Outcome run(const std::vector<std::string>& args, const fs::path& cwd = {}) const {
        Child child(args, dir / "stdout", dir / "stderr", cwd);
        Outcome o;
        o.status = child.wait(120s).value_or(-1000);
        o.out = host_test::slurp(dir / "stdout");
        o.err = host_test::slurp(dir / "stderr");
        return o;
    }

    // Two short lines, one of them Cyrillic, that fit on a single page: tests count on B10000.jpg
    // being made and B10001.jpg not.
    fs::path shortBook() const { return dir.write("book.txt", "Первая строка.\nSecond line.\n"); }

    // Every entry beneath the test's folder but the run's own output files:
    // its kind and its bytes or link target.
    std::map<std::string, std::string> tree() const {
        // Sorted by name, so two trees compare equal whatever order the directory iterator gives.
        std::map<std::string, std::string> seen;
        for (fs::recursive_directory_iterator it(dir.path()), end; it != end; ++it) {
            const std::string name = fs::relative(it->path(), dir.path()).string();
            // A run creates or rewrites these two itself, so keeping them would make the trees
            // before and after differ each time. Names are relative to the test's folder, so a
            // file called stdout deeper down is still recorded.
            if (name == "stdout" || name == "stderr") continue;
            // This must come before the folder check: is_directory() follows links, and a link to
            // a folder would be noted as a plain folder.
            if (it->is_symlink()) {
                seen[name] = "link to " + fs::read_symlink(it->path()).string();
                it.disable_recursion_pending();
            } else if (it->is_directory()) {
                seen[name] = "folder";
            } else {
                // Recording the bytes shows a file overwritten in place, which a list of names
                // would miss.
                seen[name] = host_test::slurp(it->path());
            }
        }
        return seen;
    }
};

// Makes the book alone for reference, starts it again in the shared folder, and tries a different
// book there while that run is still going. The document is long so that the first run lasts
// beyond the second one's refusal.
TEST_F(OutputFolder, ASecondRunOnAFolderInUseIsTurnedAwayAndThePagesStayTheFirstRuns) {
    const fs::path doc = dir.write("long.txt", host_test::book(260'000));
    const fs::path other = dir.write("other.txt", "A different book.\n");
    ASSERT_EQ(run({doc.string(), "--out", (dir / "alone").string()}).status, 0);

    // Started as a Child because run() would wait for its end, and with its own output files
    // because the run() below writes to stdout and stderr in the same folder.
    Child first({doc.string(), "--out", out.string()}, dir / "first.out", dir / "first.err");
    // A first page on disk shows that the first run is past its start and at work in the folder
    // before the second is launched.
    ASSERT_TRUE(host_test::waitForFile(pages / "B10000.jpg", first, 60s)) << host_test::slurp(dir / "first.err");
    // The same folder by another path.
    fs::create_directory_symlink(out, dir / "alias");
    // The refusal has to recognise the folder behind the alias, yet name it by the path the user
    // gave.
    const Outcome second = run({other.string(), "--out", (dir / "alias").string()});
    // A wait of 0 ms asks without blocking. Had the first run already ended, the second would have
    // met a folder no longer in use and the checks below would mean nothing.
    ASSERT_FALSE(first.wait(0ms).has_value()) << "the first run ended before the second one began";
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find((dir / "alias").string()), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("another folivex run"), std::string::npos) << second.err;
    EXPECT_TRUE(second.out.empty()) << second.out;

    ASSERT_EQ(first.wait(120s), 0) << host_test::slurp(dir / "first.err");
    // Page for page what the book makes alone.
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir / "alone" / "DCIM" / "100MEDIA")) {
        ++n;
        EXPECT_EQ(host_test::slurp(pages / e.path().filename()), host_test::slurp(e.path())) << e.path().filename();
    }
    // Guards the loop above, which would pass without comparing anything if the reference folder
    // were empty.
    EXPECT_GT(n, 100u);
    // The loop looks up just the names the reference has; equal counts also rule out extra files
    // in the shared folder, such as a page of the other book.
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(pages), fs::directory_iterator())), n);
}

struct LinkCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold just
    // letters, digits or underscores.
    const char* name;
    const char* link;  // beneath the output folder, made a link to a folder elsewhere
    bool volumes;      // a book of two volumes, run with --volumes
    // GoogleTest finds this by the argument's type and prints the link's path for a case in place
    // of its raw bytes.
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.link; }
};

class LinkedPageFolders : public OutputFolder, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedPageFolders, StopTheRunBeforeItWrites) {
    // A case with volumes needs a book long enough to fill more than one page folder; the others
    // make do with one page.
    const fs::path doc = GetParam().volumes ? dir.write("long.txt", host_test::book(1'300'000)) : shortBook();
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path link = out / GetParam().link;
    // Creates the folders above the link and not the link's own name: for DCIM/100MEDIA that is
    // out/DCIM, for DCIM just out. The link could not be made if its name were taken.
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(elsewhere, link);
    // Taken after the link is in place and before the run, so any difference later is the run's
    // doing.
    const auto before = tree();
    std::vector<std::string> args{doc.string(), "--out", out.string()};
    if (GetParam().volumes) args.push_back("--volumes");
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 2);
    // The message must give the link as it is spelled on disk, so the lower-case case expects
    // dcim/100media and not the upper-case name.
    EXPECT_NE(o.err.find(link.string()), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("symbolic link"), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // Covers more than the link's target: a DCIM folder, a page or a temporary file left anywhere
    // beneath the test's folder would show here.
    EXPECT_EQ(tree(), before);
}

// The lower-case entries need folder names matched without regard to case. In the last case the
// first volume's folder is no link, so the run has to look at the second volume's folder before it
// writes the first volume's pages.
INSTANTIATE_TEST_SUITE_P(Cases, LinkedPageFolders,
                         ::testing::Values(LinkCase{"Dcim", "DCIM", false}, LinkCase{"Media", "DCIM/100MEDIA", false},
                                           LinkCase{"LowerCaseMedia", "dcim/100media", false},
                                           LinkCase{"DcimOfVolumes", "DCIM", true},
                                           LinkCase{"FirstVolume", "DCIM/100MEDIA", true},
                                           LinkCase{"SecondVolumeInOtherLetters", "DCIM/101media", true}),
                         [](const ::testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.name); });

TEST_F(OutputFolder, UnfinishedPageFilesOfAKilledRunAreRemovedWhenTheNextRunStarts) {
    const fs::path doc = shortBook();
    // Two leftovers lie in the folder this run writes to and one in 101MEDIA, which a one-page
    // book does not use, so clearing must reach beyond the run's own page folder.
    dir.write("out/DCIM/100MEDIA/B10000.jpg.~new", "BM half a bitmap");
    dir.write("out/DCIM/100MEDIA/B10007.jpg.~new", "\xFF\xD8 half a JPEG");
    dir.write("out/DCIM/101MEDIA/B10000.jpg.~new", "from a volume");
    // Only regular files: a link of that name and a folder stay, and so does
    // what the link points to.
    const fs::path kept = dir.write("keep.txt", "not a page");
    fs::create_symlink(kept, pages / "link.~new");
    fs::create_directories(pages / "folder.~new");

    const Outcome o = run({doc.string(), "--out", out.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("removed 3 unfinished page files"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(pages / "B10007.jpg.~new"));
    EXPECT_FALSE(fs::exists(out / "DCIM" / "101MEDIA" / "B10000.jpg.~new"));
    // The two still there are the link and the folder made above. The count also shows that
    // B10000.jpg.~new is gone, which is not checked by name.
    EXPECT_EQ(host_test::temporariesUnder(out).size(), 2u);
    EXPECT_TRUE(fs::is_symlink(pages / "link.~new"));
    EXPECT_TRUE(fs::is_directory(pages / "folder.~new"));
    EXPECT_EQ(host_test::slurp(kept), "not a page");
    // The two-line book's one page.
    EXPECT_EQ(host_test::pageKind(pages / "B10000.jpg"), PageKind::Jpeg);
    EXPECT_FALSE(fs::exists(pages / "B10001.jpg"));

    // With nothing left over, nothing is said.
    fs::remove(pages / "link.~new");
    // fs::remove() deletes the link itself and not its target, and removes a folder only when it
    // is empty, as this one is.
    fs::remove(pages / "folder.~new");
    const Outcome again = run({doc.string(), "--out", out.string()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(host_test::beforeMadeLine(again.err, pages.string(), pages, "book.txt"), "");
}

TEST_F(OutputFolder, TheLastLineNamesThePagesTheirFolderAsGivenTheirSizeAndTheDocument) {
    // The sample, into a folder named relative to the current one, and into the current one.
    const fs::path work = dir / "work";
    fs::create_directories(work);
    // Each case pairs the arguments with the folder the last line should show: the spelling given
    // is kept, "./deep/.." included, and a trailing slash is not doubled. No document is named, so
    // the sample is used. The cases share one working folder but write to different page folders,
    // so their pages don't mix.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--out", "pages"}, "pages/DCIM/100MEDIA"},
        {{"--out", "./deep/../pages2/"}, "./deep/../pages2/DCIM/100MEDIA"},
        {{}, "DCIM/100MEDIA"},
    };
    for (const auto& [args, shown] : cases) {
        SCOPED_TRACE(shown);
        const Outcome o = run(args, work);
        EXPECT_EQ(o.status, 0) << o.err;
        // The program's own messages come first, on standard output, as ever.
        EXPECT_EQ(o.out, "[Folivex] Ok,картинки сделаны,ищи в папке DCIM\\100MEDIA\n"
                         "[Folivex] Все пожелания и предложения на https://folivex.example/feedback\n");
        // Dropping the last two parts of the shown path gives the output folder:
        // "pages/DCIM/100MEDIA" becomes "pages", and "DCIM/100MEDIA" becomes an empty path, which
        // leaves the working folder itself.
        const fs::path media = work / fs::path(shown).parent_path().parent_path() / "DCIM" / "100MEDIA";
        EXPECT_GE(host_test::madePages(media).count, 20u);
        EXPECT_EQ(host_test::beforeMadeLine(o.err, shown, media, "sample.txt"), "");
    }
}

struct ScreenCase {
    const char* name;
    // Makes what the case needs beneath the test folder; returns the --screen
    // path and the document to run.
    std::function<std::pair<fs::path, fs::path>(const testing_support::TempDir&)> make;
    // A part of the message expected on standard error. It tells the refusals apart, since all of
    // them end with status 2.
    const char* reason;
    friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedScreens : public OutputFolder, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(RefusedScreens, AreRefusedBeforeTheRunAndNothingIsWritten) {
    // The case's files must exist before tree() is called, or they would count as changes made by
    // the run.
    const auto [screen, doc] = GetParam().make(dir);
    const std::string text = host_test::slurp(doc);
    const auto before = tree();
    const Outcome o = run({doc.string(), "--out", out.string(), "--screen", screen.string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(GetParam().reason), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(screen.string()), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_EQ(host_test::slurp(doc), text);
    // Where the case made no output folder, this also shows that the refused run did not create
    // one.
    EXPECT_EQ(tree(), before);
}

// Sets up a document and a page folder already on disk, then returns the screen path, given
// relative to the test's folder, together with the document.
std::pair<fs::path, fs::path> underEarlierPages(const testing_support::TempDir& d, const std::string& screen) {
    const fs::path doc = d.write("book.txt", "text\n");
    d.write("out/DCIM/100MEDIA/B10000.jpg", "an earlier page");
    return {d / screen, doc};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedScreens,
    ::testing::Values(
        ScreenCase{"TheDocument",
                   [](const testing_support::TempDir& d) {
                       // The name ends in .png so that the refusal has to come from its being the
                       // document and not from its ending.
                       const fs::path doc = d.write("notes.png", "a text with a picture's name\n");
                       return std::pair{doc, doc};
                   },
                   "it is the document"},
        ScreenCase{"TheDocumentThroughALink",
                   [](const testing_support::TempDir& d) {
                       const fs::path doc = d.write("book.txt", "text\n");
                       fs::create_symlink(doc, d / "shot.png");
                       return std::pair{d / "shot.png", doc};
                   },
                   "it is the document"},
        ScreenCase{"TheDocumentByASecondName",
                   [](const testing_support::TempDir& d) {
                       const fs::path doc = d.write("book.txt", "text\n");
                       // A hard link is a second name for the same file, with no link to resolve,
                       // so comparing resolved paths would not find the match; the file's identity
                       // does.
                       fs::create_hard_link(doc, d / "shot.png");
                       return std::pair{d / "shot.png", doc};
                   },
                   "it is the document"},
        ScreenCase{
            "APageFile",
            [](const testing_support::TempDir& d) { return underEarlierPages(d, "out/DCIM/100MEDIA/B10000.jpg"); },
            "does not end in .png"},
        ScreenCase{"ThePageFolder",
                   [](const testing_support::TempDir& d) { return underEarlierPages(d, "out/DCIM/100MEDIA/shot.png"); },
                   "page folders"},
        ScreenCase{"UnderDcimBeforeItIsMade",
                   [](const testing_support::TempDir& d) {
                       // Nothing of the output folder exists yet, so the refusal cannot depend on
                       // finding DCIM on disk.
                       return std::pair{d / "out" / "DCIM" / "shot.png", d.write("book.txt", "text\n")};
                   },
                   "page folders"},
        ScreenCase{"UnderDcimInOtherLetters",
                   [](const testing_support::TempDir& d) { return underEarlierPages(d, "out/dcim/100media/shot.png"); },
                   "page folders"},
        ScreenCase{"UnderDcimByAnotherPath",
                   [](const testing_support::TempDir& d) {
                       // Only the document is used from this pair; the screen path is built below
                       // through the link to DCIM.
                       auto made = underEarlierPages(d, "");
                       fs::create_directory_symlink(d / "out" / "DCIM", d / "pictures");
                       return std::pair{d / "pictures" / "shot.png", made.second};
                   },
                   "page folders"},
        ScreenCase{"UnderAVolumesFolder",
                   [](const testing_support::TempDir& d) {
                       // A one-page book makes no 102MEDIA, so the refusal covers folders under
                       // DCIM that this run would not write to.
                       return std::pair{d / "out" / "DCIM" / "102MEDIA" / "shot.png", d.write("book.txt", "text\n")};
                   },
                   "page folders"},
        ScreenCase{"ANameWithoutPng",
                   [](const testing_support::TempDir& d) {
                       return std::pair{d / "shot.jpg", d.write("book.txt", "text\n")};
                   },
                   "does not end in .png"},
        ScreenCase{"AFolder",
                   [](const testing_support::TempDir& d) {
                       // The folder's name ends in .png, which gets it past the check of the
                       // ending.
                       fs::create_directories(d / "shots.png");
                       return std::pair{d / "shots.png", d.write("book.txt", "text\n")};
                   },
                   "it is a folder"}),
    [](const ::testing::TestParamInfo<ScreenCase>& p) { return std::string(p.param.name); });

TEST_F(OutputFolder, AScreenInThePageFoldersShownElsewhereByAMountIsRefused) {
    const fs::path doc = shortBook();
    dir.write("out/DCIM/100MEDIA/B10000.jpg", "an earlier page");
    const fs::path view = dir / "view";
    fs::create_directories(view);
    // No path spelling leads from the view to DCIM: only the folder's identity does.
    if (::geteuid() != 0 || ::mount((out / "DCIM").c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "needs root to mount a folder";
    const fs::path screen = view / "100MEDIA" / "shot.png";
    // The outcome is kept and checked after the unmount, so the mount is gone before any check
    // runs and before the test's folder is cleared away.
    const Outcome o = run({doc.string(), "--out", out.string(), "--screen", screen.string()});
    ::umount(view.c_str());
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("page folders"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(pages / "shot.png"));
    EXPECT_EQ(host_test::slurp(pages / "B10000.jpg"), "an earlier page");
}

TEST_F(OutputFolder, TheScreenIsWrittenBesideAndTakesTheNameOnlyWhenComplete) {
    const fs::path doc = shortBook();
    // A link in the picture's place is replaced; what it points to stays.
    const fs::path kept = dir.write("keep.txt", "not a picture");
    fs::create_symlink(kept, dir / "shot.png");
    const Outcome o = run({doc.string(), "--out", out.string(), "--screen", (dir / "shot.png").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_FALSE(fs::is_symlink(dir / "shot.png"));
    // The eight bytes that open every PNG file. Were the old link still followed, the text of
    // keep.txt would stand here.
    EXPECT_EQ(host_test::slurp(dir / "shot.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(host_test::slurp(kept), "not a picture");
    EXPECT_FALSE(fs::exists(dir / "shot.png.~new"));
}

TEST_F(OutputFolder, AScreenThatCannotBeWrittenEndsWithStatus1AfterThePages) {
    const fs::path doc = shortBook();
    // A plain file where its folder should be: no write succeeds there, not even root's.
    dir.write("plain", "a file");
    const fs::path screen = dir / "plain" / "shot.png";
    const Outcome o = run({doc.string(), "--out", out.string(), "--screen", screen.string()});
    // Status 1 marks a failure after the pages were made, unlike the 2 of a run refused
    // beforehand; the message on standard output and the page on disk confirm that the pages came
    // first.
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot write " + screen.string()), std::string::npos) << o.err;
    EXPECT_NE(o.out.find("картинки сделаны"), std::string::npos) << o.out;
    // The two-line book's one page.
    EXPECT_EQ(host_test::pageKind(pages / "B10000.jpg"), PageKind::Jpeg);
    EXPECT_FALSE(fs::exists(pages / "B10001.jpg"));
    EXPECT_EQ(host_test::slurp(dir / "plain"), "a file");
}

struct DashCase {
    std::vector<std::string> args;  // run in the folder that holds "-x.txt"
    int status;
    const char* says;  // on standard error; empty: nothing is said
    friend void PrintTo(const DashCase& c, std::ostream* os) {
        for (const auto& a : c.args) *os << a << ' ';
    }
};

class EndOfOptions : public OutputFolder, public ::testing::WithParamInterface<DashCase> {};

TEST_P(EndOfOptions, LetADocumentNameStartWithADash) {
    dir.write("-x.txt", "A document whose name starts with a dash.\n");
    // --out has to come before the case's arguments: after "--" it would be read as a document
    // name.
    std::vector<std::string> args{"--out", out.string()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // Run in the folder that holds the document, because a full path would not start with a dash.
    const Outcome o = run(args, dir.path());
    EXPECT_EQ(o.status, GetParam().status) << o.err;
    if (*GetParam().says == '\0') {
        EXPECT_EQ(host_test::beforeMadeLine(o.err, pages.string(), pages, "-x.txt"), "");
        EXPECT_EQ(host_test::pageKind(pages / "B10000.jpg"), PageKind::Jpeg);
    } else {
        EXPECT_NE(o.err.find(GetParam().says), std::string::npos) << o.err;
        // A refused command line must not even create the output folder.
        EXPECT_FALSE(fs::exists(out));
    }
}

// The same arguments appear twice because a case checks one piece of text, and the message has two
// to check. "./-x.txt" is the same file under another spelling, and "--help" after "--" is taken
// as a document that does not exist.
INSTANTIATE_TEST_SUITE_P(Cases, EndOfOptions,
                         ::testing::Values(DashCase{{"--", "-x.txt"}, 0, ""},
                                           DashCase{{"-x.txt"}, 2, "unknown option '-x.txt'"},
                                           DashCase{{"-x.txt"}, 2, "goes after '--'"},
                                           DashCase{{"--", "-x.txt", "./-x.txt"}, 2, "is book 1 of the card already"},
                                           DashCase{{"--", "--help"}, 2, "no such file"}));

}  // namespace
