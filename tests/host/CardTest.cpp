// A card of books as a user makes it: several documents in one run, each in
// its own page folder with the pages it makes alone, dated on from the book
// before; and what stops a card, which leaves the folders already there whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "Child.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host_test::book;
using host_test::slurp;

// Dividing a modification time by this gives a whole day number, which lets expectCard compare
// dates without regard to the time of day.
constexpr std::int64_t kDay = 86400;

// The status stays -1 when the shell that ran the program did not exit normally. The texts are
// copies, so an Outcome outlives the next run, which overwrites the files they came from.
struct Outcome {
    int status = -1;
    std::string out, err;
};

class Card : public ::testing::Test {
protected:
    testing_support::TempDir dir;

    Outcome folivex(const std::vector<std::string>& args) const {
        // Single quotes keep spaces and shell characters in a path literal; an argument must
        // therefore contain no single quote itself.
        std::string cmd = "'" + std::string(FOLIVEX_EXE) + "'";
        for (const auto& a : args) cmd += " '" + a + "'";
        // Each call truncates the same two files in the test's folder, so a child that runs at the
        // same time needs other names for its output. Input from /dev/null means that nothing can
        // wait on a terminal.
        cmd += " >'" + (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "' </dev/null";
        const int raw = std::system(cmd.c_str());
        return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "stdout"), slurp(dir / "stderr")};
    }

    // The page files of a folder, B10000.jpg on without a gap.
    static std::vector<fs::path> pagesIn(const fs::path& media) {
        std::vector<fs::path> pages;
        // The count ends at the first missing number, so a page behind a gap is not returned, and
        // neither is a cover, B09999.jpg, which lies below the start. Callers that must know of
        // other files count the directory's entries as well.
        for (int n = 10000; fs::exists(media / ("B" + std::to_string(n) + ".jpg")); ++n)
            pages.push_back(media / ("B" + std::to_string(n) + ".jpg"));
        return pages;
    }

    static std::vector<std::string> foldersIn(const fs::path& dcim) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dcim)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::int64_t datedAt(const fs::path& file) {
        // Zeroed first, so that a failed stat returns 0 as the date. The check is an EXPECT
        // because gtest's ASSERT macros need a function that returns void.
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
        return st.st_mtim.tv_sec;
    }

    // Each folder of `card` holds the pages of the folder of the book made
    // alone that it stands for, byte for byte; and every page across the
    // card, in folder and name order, is dated after the one before.
    static void expectCard(const fs::path& dcim, const std::vector<fs::path>& aloneFolders) {
        // A failed ASSERT returns from this helper alone; the calling test goes on with its next
        // statement.
        ASSERT_EQ(foldersIn(dcim).size(), aloneFolders.size());
        // Zero stands for no page seen yet. It is set once, outside the folder loop, so the first
        // page of a folder is measured against the last page of the folder before.
        std::int64_t previous = 0;
        for (std::size_t k = 0; k < aloneFolders.size(); ++k) {
            const fs::path media = dcim / (std::to_string(100 + k) + "MEDIA");
            const std::vector<fs::path> got = pagesIn(media), want = pagesIn(aloneFolders[k]);
            // Two empty folders would compare equal, so at least three pages are demanded before
            // the comparison counts for anything.
            ASSERT_GE(want.size(), 3u) << aloneFolders[k];
            ASSERT_EQ(got.size(), want.size()) << media;
            // pagesIn skips what it does not look for; counting all entries finds a cover, a
            // temporary file or a page behind a gap.
            ASSERT_EQ(std::distance(fs::directory_iterator(media), fs::directory_iterator()),
                      static_cast<std::ptrdiff_t>(got.size()))
                << "nothing else in " << media;
            for (std::size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(slurp(got[i]), slurp(want[i])) << got[i];
                const std::int64_t dated = datedAt(got[i]);
                // Three days apart within a folder and from one folder to the next.
                if (previous != 0) {
                    // Whole days are compared: a page dated on day 20000 must be followed by one
                    // on day 20003, at whatever time of day.
                    EXPECT_EQ(dated / kDay, previous / kDay + 3) << got[i];
                }
                EXPECT_GT(dated, previous) << got[i];
                previous = dated;
            }
        }
    }

    // Every file beneath `root` with its bytes.
    static std::map<fs::path, std::string> snapshot(const fs::path& root) {
        // A map sorted by path lets two snapshots be compared with ==. Folders are not recorded,
        // so an added or removed empty folder makes no difference to it.
        std::map<fs::path, std::string> files;
        if (!fs::exists(root)) return files;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) files[e.path()] = slurp(e.path());
        return files;
    }
};

TEST_F(Card, FourBooksGoIntoFourFoldersWithThePagesEachMakesAloneDatedOnAcrossTheCard) {
    std::vector<std::string> args;
    std::vector<fs::path> alone;
    std::string messages;  // each book's message boxes alone, under its name
    const std::size_t sizes[] = {9'000, 30'000, 4'000, 17'000};
    for (std::size_t k = 0; k < std::size(sizes); ++k) {
        const std::string name = "book" + std::to_string(k + 1) + ".txt";
        // Dropping 0, 7, 14 or 21 characters shifts the text, so the books differ from their first
        // characters on: the second begins "1 w0000002" where the first begins "w0000001
        // w0000002". A folder filled from the wrong book then fails the byte comparison.
        const fs::path doc = dir.write(name, book(sizes[k]).substr(k * 7));
        const Outcome a = folivex({doc.string(), "--out", (dir / name).string() + "-alone"});
        ASSERT_EQ(a.status, 0) << a.err;
        std::istringstream lines(a.out);
        for (std::string line; std::getline(lines, line);) messages += name + ": " + line + "\n";
        alone.push_back(dir / (name + "-alone") / "DCIM" / "100MEDIA");
        args.push_back(doc.string());
    }
    args.insert(args.end(), {"--out", (dir / "card").string(), "-j", "4"});
    const Outcome o = folivex(args);
    ASSERT_EQ(o.status, 0) << o.err;
    expectCard(dir / "card" / "DCIM", alone);

    // Each book's message boxes, under its name, book after book; and the
    // summary names each book with its folder, its pages and their size.
    EXPECT_EQ(o.out, messages);
    for (int k = 1; k <= 4; ++k) {
        const std::string name = "book" + std::to_string(k) + ".txt";
        const std::string folder = (dir / "card").string() + "/DCIM/" + std::to_string(99 + k) + "MEDIA";
        const std::size_t pages = pagesIn(folder).size();
        const std::string line = "folivex: " + std::to_string(pages) + " pages in " + folder + " (B10000.jpg";
        const auto at = o.err.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << o.err;
        const std::string rest = o.err.substr(at, o.err.find('\n', at) - at);
        EXPECT_TRUE(rest.ends_with(" kB, from " + name) || rest.ends_with(" MB, from " + name)) << rest;
    }
    EXPECT_NE(o.err.find(" of 4 books in " + (dir / "card").string() + "/DCIM (100MEDIA \xE2\x80\xA6 103MEDIA), "),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.err.find("planned"), std::string::npos) << o.err;
}

TEST_F(Card, EBooksGoOntoACardAsTheirTextsWithThePagesEachMakesAlone) {
    const fs::path books = FOLIVEX_BOOKS_DIR;
    const fs::path text = dir.write("notes.txt", book(5'000));
    // The plain text stands between the two e-books, so the dates must run on across a change of
    // format both ways. Neither e-book may bring a cover, since expectCard accepts no file besides
    // the numbered pages.
    const std::vector<fs::path> docs{books / "lamp.fb2", text, books / "lamp-epub3.epub"};
    std::vector<std::string> args;
    std::vector<fs::path> alone;
    for (std::size_t k = 0; k < docs.size(); ++k) {
        const fs::path out = dir / ("alone" + std::to_string(k));
        const Outcome a = folivex({docs[k].string(), "--out", out.string()});
        ASSERT_EQ(a.status, 0) << a.err;
        alone.push_back(out / "DCIM" / "100MEDIA");
        args.push_back(docs[k].string());
    }
    args.insert(args.end(), {"--out", (dir / "card").string()});
    const Outcome o = folivex(args);
    ASSERT_EQ(o.status, 0) << o.err;
    expectCard(dir / "card" / "DCIM", alone);
    EXPECT_NE(o.err.find(", from lamp.fb2\n"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(", from lamp-epub3.epub\n"), std::string::npos) << o.err;
}

TEST_F(Card, AnEBooksCoverIsItsFolderFirstFileDatedBetweenTheBookBeforeAndItsFirstPage) {
    const fs::path books = FOLIVEX_BOOKS_DIR;
    const fs::path text = dir.write("notes.txt", book(5'000));
    const std::vector<fs::path> docs{text, books / "cover.fb2", books / "cover-epub3.epub"};
    std::vector<std::string> args;
    for (const fs::path& doc : docs) args.push_back(doc.string());
    args.insert(args.end(), {"--out", (dir / "card").string()});
    const Outcome o = folivex(args);
    ASSERT_EQ(o.status, 0) << o.err;
    std::int64_t previous = 0;
    for (std::size_t k = 0; k < docs.size(); ++k) {
        const fs::path media = dir / "card/DCIM" / (std::to_string(100 + k) + "MEDIA");
        const Outcome alone = folivex({docs[k].string(), "--out", (dir / ("alone" + std::to_string(k))).string()});
        ASSERT_EQ(alone.status, 0) << alone.err;
        const fs::path aloneCover = dir / ("alone" + std::to_string(k)) / "DCIM/100MEDIA/B09999.jpg";
        ASSERT_EQ(fs::exists(media / "B09999.jpg"), fs::exists(aloneCover)) << media;
        ASSERT_EQ(fs::exists(aloneCover), k > 0) << "the e-books have covers, the text none";
        std::vector<fs::path> files;
        // With the cover put first, the strict date order below places it after the last page of
        // the folder before and ahead of B10000.jpg. expectCard cannot be used here, as it rejects
        // the extra file.
        if (k > 0) files.push_back(media / "B09999.jpg");
        for (const fs::path& page : pagesIn(media)) files.push_back(page);
        if (k > 0) {
            EXPECT_EQ(slurp(files.front()), slurp(aloneCover));
        }
        for (const fs::path& file : files) {
            const std::int64_t dated = datedAt(file);
            EXPECT_GT(dated, previous) << file;
            previous = dated;
        }
    }
}

TEST_F(Card, ABookInVolumesBetweenTwoOthersTakesItsFoldersInOrder) {
    const fs::path first = dir.write("first.txt", book(6'000));
    // At about 420 characters a page this makes some 2850 pages, which the check of long-alone
    // below confirms to take two folders.
    const fs::path longBook = dir.write("long.txt", book(1'200'000));
    const fs::path last = dir.write("last.txt", book(8'000).substr(3));
    for (const auto& [doc, out] : {std::pair{first, "first-alone"}, {longBook, "long-alone"}, {last, "last-alone"}}) {
        const Outcome a = folivex({doc.string(), "--out", (dir / out).string(), "--volumes"});
        ASSERT_EQ(a.status, 0) << a.err;
    }
    ASSERT_EQ(foldersIn(dir / "long-alone" / "DCIM"), (std::vector<std::string>{"100MEDIA", "101MEDIA"}));

    const Outcome o =
        folivex({first.string(), longBook.string(), last.string(), "--volumes", "-o", (dir / "card").string()});
    ASSERT_EQ(o.status, 0) << o.err;
    // The middle book takes two numbers, which moves the last one on: 100 for the first, 101 and
    // 102 for the volumes, 103 for the last. The dates are checked across the volumes too.
    expectCard(dir / "card" / "DCIM", {dir / "first-alone/DCIM/100MEDIA", dir / "long-alone/DCIM/100MEDIA",
                                       dir / "long-alone/DCIM/101MEDIA", dir / "last-alone/DCIM/100MEDIA"});
    EXPECT_NE(o.err.find("folivex: long.txt: the book needs "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("folivex: volume 2: "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("/DCIM/103MEDIA (B10000.jpg"), std::string::npos) << o.err;
}

TEST_F(Card, EarlierPagesAreToldOfInEveryFolderOfTheCardAndCleanRemovesThem) {
    const fs::path longer = dir.write("longer.txt", book(20'000)), shorter = dir.write("shorter.txt", book(6'000));
    const fs::path out = dir / "card";
    // Copies with the same bytes count as separate books, unlike a hard link to the same file,
    // which the cases further down see refused.
    fs::copy_file(longer, dir / "longer2.txt");
    fs::copy_file(longer, dir / "longer3.txt");
    ASSERT_EQ(folivex({longer.string(), (dir / "longer2.txt").string(), (dir / "longer3.txt").string(), "--out",
                       out.string()})
                  .status,
              0);
    const std::size_t earlier = pagesIn(out / "DCIM/100MEDIA").size();

    // Two shorter books: each folder keeps the longer book's pages beyond its
    // own, told under the book's name; the third folder is told of as a whole.
    fs::copy_file(shorter, dir / "shorter2.txt");
    const std::vector<std::string> books{shorter.string(), (dir / "shorter2.txt").string(), "--out", out.string()};
    ASSERT_EQ(folivex({shorter.string(), "--out", (dir / "alone").string()}).status, 0);
    const std::size_t made = pagesIn(dir / "alone/DCIM/100MEDIA").size();
    ASSERT_LT(made, earlier);
    Outcome o = folivex(books);
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* name : {"shorter.txt", "shorter2.txt"}) {
        // The pages left over start at number 10000 + made, so with 15 pages made the first is
        // B10015.jpg; B1 matches the beginning of such a name.
        const auto at = o.err.find("folivex: " + std::string(name) + ": B1");
        ASSERT_NE(at, std::string::npos) << o.err;
        EXPECT_NE(o.err.substr(at, o.err.find('\n', at) - at).find(" are from an earlier run"), std::string::npos)
            << o.err;
    }
    EXPECT_NE(o.err.find("the folder 102MEDIA in "), std::string::npos) << o.err;

    std::vector<std::string> clean = books;
    clean.push_back("--clean");
    o = folivex(clean);
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* folder : {"100MEDIA", "101MEDIA"})
        EXPECT_EQ(std::distance(fs::directory_iterator(out / "DCIM" / folder), fs::directory_iterator()),
                  static_cast<std::ptrdiff_t>(made))
            << folder;
    // is_empty throws when the path is missing, so this also checks that the folder itself
    // remains.
    EXPECT_TRUE(fs::is_empty(out / "DCIM/102MEDIA"));
    EXPECT_EQ(o.err.find("earlier run, shown after"), std::string::npos) << o.err;
}

TEST_F(Card, TheRoomCheckCountsThePagesOfEveryBook) {
    const fs::path small = dir / "small";
    fs::create_directories(small);
    // Room for one book of about 25 pages by the check's measure, not for two.
    if (::geteuid() != 0 || ::mount("folivex-test", small.c_str(), "tmpfs", 0, "size=2m") != 0)
        GTEST_SKIP() << "needs root to mount a small file system";
    const fs::path a = dir.write("a.txt", book(10'000)), b = dir.write("b.txt", book(10'000).substr(5));
    const Outcome two = folivex({a.string(), b.string(), "--out", (small / "card").string()});
    // Looked up while the file system is still mounted; after umount its contents are out of
    // reach.
    const bool cardMade = fs::exists(small / "card");
    // This run comes second on the same file system and must succeed, which shows that the refused
    // card took no room and that the limit lies between one book and two.
    const Outcome one = folivex({a.string(), "--out", (small / "one").string()});
    ::umount(small.c_str());
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("folivex: not enough room in the output folder "), std::string::npos) << two.err;
    EXPECT_FALSE(cardMade);
    EXPECT_EQ(one.status, 0) << one.err;
}

TEST_F(Card, WhileACardIsMadeItsFolderTurnsAwayAnotherRunAndAnotherCard) {
    std::vector<std::string> args;
    for (int k = 1; k <= 2; ++k) args.push_back(dir.write("book" + std::to_string(k) + ".txt", book(400'000)));
    const fs::path other = dir.write("other.txt", book(3'000));
    args.insert(args.end(), {"--out", (dir / "card").string(), "-j", "2"});
    // The child has output files of its own, because folivex() below truncates stdout and stderr
    // in the same folder while this child is still running.
    host_test::Child child(args, dir / "card-stdout", dir / "card-stderr");
    ASSERT_TRUE(host_test::waitForFile(dir / "card/DCIM/101MEDIA/B10002.jpg", child, 120s))
        << slurp(dir / "card-stderr");
    // The second case spells the folder as "card/.", so the refusal cannot rest on equal path
    // strings alone.
    for (const std::vector<std::string>& second :
         {std::vector<std::string>{other.string(), "--out", (dir / "card").string()},
          std::vector<std::string>{other.string(), args[0], "--out", (dir / "card") / "."}}) {
        const Outcome o = folivex(second);
        EXPECT_EQ(o.status, 2) << o.err;
        EXPECT_NE(o.err.find("cannot use the output folder "), std::string::npos) << o.err;
    }
    child.signal(SIGTERM);
    // A status of 143 means that the program handled the signal and exited by itself; had the
    // signal killed it, wait would give -15.
    EXPECT_EQ(child.wait(120s), std::optional<int>(128 + SIGTERM)) << slurp(dir / "card-stderr");
}

// Bad cards. Each runs into a folder that an earlier card of two books
// filled; it is refused before anything is written, as a run of one book
// with the same fault is, and the earlier card stays as it was.
struct BadCard {
    const char* name;
    // The documents, given the test's folder.
    std::function<std::vector<std::string>(const testing_support::TempDir&)> documents;
    // The document whose run alone says what the card says; empty: `said`.
    std::string aloneAs;
    // A part of the expected error output, looked for when no single run can give the same
    // message, as with a document named twice.
    std::string said;
};

class BadCards : public Card, public ::testing::WithParamInterface<BadCard> {};

TEST_P(BadCards, AreRefusedAsOneBookIsAndLeaveTheCardAsItWas) {
    const BadCard& c = GetParam();
    const fs::path a = dir.write("a.txt", book(5'000)), b = dir.write("b.txt", book(7'000));
    const fs::path out = dir / "card";
    ASSERT_EQ(folivex({a.string(), b.string(), "--out", out.string()}).status, 0);
    const auto before = snapshot(out);
    ASSERT_EQ(before.size(), pagesIn(out / "DCIM/100MEDIA").size() + pagesIn(out / "DCIM/101MEDIA").size());

    // The case makes its extra files here, after the snapshot and outside the output folder, so
    // they do not count as a change.
    std::vector<std::string> args = c.documents(dir);
    // With --clean a run may delete earlier pages; the card has to be refused before that happens.
    args.insert(args.end(), {"--out", out.string(), "--clean"});
    const Outcome o = folivex(args);
    if (!c.aloneAs.empty()) {
        const Outcome alone = folivex({(dir / c.aloneAs).string(), "--out", (dir / "alone").string()});
        ASSERT_EQ(alone.status, 2) << alone.err;
        // The whole error text must match, so the card may add no line of its own and no book name
        // in front.
        EXPECT_EQ(o.err, alone.err);
    } else {
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
    }
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_EQ(o.out, "");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the bytes of the pages on failure.
    EXPECT_TRUE(snapshot(out) == before) << "the earlier card changed";
}

std::vector<std::string> names(const testing_support::TempDir& dir, std::initializer_list<const char*> files) {
    std::vector<std::string> out;
    for (const char* f : files) out.push_back((dir / f).string());
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCards,
    ::testing::Values(
        BadCard{"ADocumentThatIsNotThere",
                [](auto& d) {
                    return names(d, {"a.txt", "missing.txt", "b.txt"});
                },
                "missing.txt", ""},
        BadCard{"AFolderForADocument",
                [](auto& d) {
                    fs::create_directories(d / "notes");
                    return names(d, {"a.txt", "b.txt", "notes"});
                },
                "notes", ""},
        BadCard{"AnEmptyDocument",
                [](auto& d) {
                    d.write("empty.txt", "");
                    return names(d, {"a.txt", "b.txt", "empty.txt"});
                },
                "empty.txt", ""},
        BadCard{"ABinaryDocument",
                [](auto& d) {
                    // The length is given because the text contains zero bytes; without it the
                    // string would end after the first 8 of its 16 bytes.
                    d.write("picture.txt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
                    return names(d, {"picture.txt", "a.txt"});
                },
                "picture.txt", ""},
        BadCard{"TheSameDocumentTwice",
                [](auto& d) {
                    // The path differs from the first as a string but leads to the same file.
                    // Books are numbered from 1, hence book 1 in the message.
                    return names(d, {"a.txt", "b.txt", "./a.txt"});
                },
                "", "a.txt\" is book 1 of the card already"},
        BadCard{"TheSameDocumentUnderAnotherName",
                [](auto& d) {
                    // A hard link is a second name for the same file, which no comparison of path
                    // strings can reveal.
                    fs::create_hard_link(d / "b.txt", d / "b-again.txt");
                    return names(d, {"a.txt", "b.txt", "b-again.txt"});
                },
                "", "b-again.txt\" is book 2 of the card already"},
        BadCard{"MoreBooksThanFolders",
                [](auto& d) {
                    std::vector<std::string> docs;
                    // The numbers 100 to 999 give 900 folders, so 901 books is the smallest count
                    // that does not fit.
                    for (int k = 0; k < 901; ++k)
                        docs.push_back(d.write("many/" + std::to_string(k) + ".txt", "book " + std::to_string(k)));
                    return docs;
                },
                "",
                "folivex: the 901 books need 901 page folders, and DCIM numbers 900 folders at most, 100MEDIA to "
                "999MEDIA\n"}),
    [](const ::testing::TestParamInfo<BadCard>& p) { return std::string(p.param.name); });

TEST_F(Card, ASignalStopsEveryBookAsItStopsOneAndTheFoldersStayWhole) {
    std::vector<std::string> args;
    for (int k = 1; k <= 4; ++k) args.push_back(dir.write("book" + std::to_string(k) + ".txt", book(400'000)));
    args.insert(args.end(), {"--out", (dir / "card").string(), "-j", "2"});
    host_test::Child child(args, dir / "stdout", dir / "stderr");
    // B10020.jpg is the 21st page of book 2, out of some 950, so the signal lands well before the
    // end.
    ASSERT_TRUE(host_test::waitForFile(dir / "card/DCIM/101MEDIA/B10020.jpg", child, 120s)) << slurp(dir / "stderr");
    child.signal(SIGINT);
    ASSERT_EQ(child.wait(120s), std::optional<int>(128 + SIGINT)) << slurp(dir / "stderr");
    const std::string err = slurp(dir / "stderr");

    // The two books being made stopped as one book stops, each told; the
    // two not started were not, and have no folder.
    for (int k = 1; k <= 2; ++k) {
        const fs::path media = dir / "card/DCIM" / (std::to_string(99 + k) + "MEDIA");
        const std::vector<fs::path> pages = pagesIn(media);
        // The number told must equal the pages found on disk, so a page that is finished late or
        // dropped shows up here.
        const std::string told = "folivex: book" + std::to_string(k) + ".txt: stopped by SIGINT after " +
                                 std::to_string(pages.size()) + " pages in \"" + media.string() + "\"\n";
        EXPECT_NE(err.find(told), std::string::npos) << told << err;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const host_test::PageKind kind = host_test::pageKind(pages[i]);
            // The last page may still be a whole bitmap; an earlier bitmap, or a broken file in
            // any place, fails.
            if (i + 1 == pages.size() && kind == host_test::PageKind::Bitmap) continue;
            EXPECT_EQ(kind, host_test::PageKind::Jpeg) << pages[i];
        }
    }
    for (int k = 3; k <= 4; ++k) {
        EXPECT_NE(err.find("folivex: book" + std::to_string(k) + ".txt: not made\n"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir / "card/DCIM" / (std::to_string(99 + k) + "MEDIA")));
    }
    // This looks for names ending in .~new, which pagesIn above passes over.
    EXPECT_EQ(host_test::temporariesUnder(dir / "card"), std::vector<fs::path>{});
}

}  // namespace
