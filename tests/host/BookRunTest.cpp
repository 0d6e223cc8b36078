// E-books given to folivex as a user gives them: a book is paged as its
// text, and a broken or hostile book stops the run with status 2 and a
// message naming it before any page is written, in bounded time and memory.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "Child.h"
#include "host/books/BookConvert.h"
#include "support/LongBook.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using host_test::Child;
using host_test::slurp;

// Runs the folivex program as a child process and judges it by its exit status, its messages and
// the bytes of its page files. runFolivex does one run and gathers these in an Outcome; the tests
// then either expect a refusal with nothing written, or compare a book's pages with those of the
// same text given as a plain file. Runs within a test share the files for stdout and stderr, which
// are read right after the child ends, but each needs an output folder of its own, since pagesIn
// takes whatever it finds there.
const fs::path kBooks = FOLIVEX_BOOKS_DIR;

struct Outcome {
    // 0 for a finished run, 2 for a refused document, -999 when waiting gave no status.
    int status = -1;
    std::string err;
    std::vector<std::string> pages;  // the page files' bytes, in order
    // Wall-clock time, from before the child is started until the wait for it is over.
    double seconds = 0;
};

// The page files' bytes in a folder, in order.
std::vector<std::string> pagesIn(const fs::path& media) {
    std::vector<fs::path> files;
    // With an error code a missing folder gives an empty list instead of an exception, which a
    // refused book relies on, as it leaves no folder behind.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(media, ec)) files.push_back(e.path());
    // A directory is listed in no set order, so the pages are put in order by file name.
    std::sort(files.begin(), files.end());
    std::vector<std::string> pages;
    for (const auto& f : files) pages.push_back(slurp(f));
    return pages;
}

Outcome runFolivex(const fs::path& document, const fs::path& out, const testing_support::TempDir& dir,
                   const std::vector<std::string>& options = {}) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args{document.string(), "--out", out.string()};
    args.insert(args.end(), options.begin(), options.end());
    Child child(args, dir / "stdout", dir / "stderr");
    Outcome r;
    // An exit status lies between 0 and 255, so -999 cannot be mistaken for one and fails the
    // status checks of the tests.
    r.status = child.wait(std::chrono::seconds(120)).value_or(-999);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.err = slurp(dir / "stderr");
    // Only the first media folder. A test that expects a second volume reads 101MEDIA itself.
    r.pages = pagesIn(out / "DCIM" / "100MEDIA");
    return r;
}

// A sanitized build keeps freed memory aside on purpose: its peak says
// nothing of the program's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Asked in an #if of its own: a preprocessor without __has_feature could not parse the call, even
// behind a defined() that is false.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// On Linux ru_maxrss is in KiB, and for RUSAGE_CHILDREN it is the peak of the largest child waited
// for, not a sum. It never goes down, so runs made earlier in the same test process count too.
long childrenPeakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

constexpr const char* kFb2Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr const char* kFb2Root = "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">";

// The paragraph goes in unescaped, so a caller can pass entity references; plain words must not
// hold a bare "&" or "<".
std::string fb2Body(const std::string& paragraph) {
    return std::string(kFb2Root) + "<body><section><title><p>Chapter</p></title><p>" + paragraph +
           "</p></section></body></FictionBook>\n";
}

// Each entity is ten of the one before it. a0 is 2 bytes, a1 is 20, and a11 would be 2 x 10^11
// bytes, some 200 GB, out of a file of about a kilobyte.
std::string laughs() {
    std::string s = std::string(kFb2Head) + "<!DOCTYPE FictionBook [\n<!ENTITY a0 \"ha\">\n";
    for (int i = 1; i < 12; ++i) {
        s += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) s += "&a" + std::to_string(i - 1) + ";";
        s += "\">\n";
    }
    return s + "]>\n" + fb2Body("&a11;");
}

TEST(BookRun, BrokenAndHostileBooksStopWithStatus2NamingTheBook) {
    testing_support::TempDir dir;
    const std::string fine = std::string(kFb2Head) + fb2Body("Some words.");
    struct Case {
        std::string what;
        fs::path book;
        std::string says;  // in the message, after the book's name
    };
    const std::vector<Case> cases{
        {"an FB2 cut in the middle", dir.write("cut.fb2", fine.substr(0, fine.size() - 40)), "line 2: "},
        {"an FB2 with a tag left open", dir.write("open.fb2", std::string(kFb2Head) + kFb2Root + "<body><p>x</body>"),
         "line 2: "},
        {"entities that expand without end", dir.write("laughs.fb2", laughs()), "entity"},
        {"an FB2 in an encoding no one knows",
         dir.write("enc.fb2", "<?xml version=\"1.0\" encoding=\"x-nowhere-9\"?>\n" + fb2Body("x")), "line 1: "},
        {"an EPUB without its package file", kBooks / "no-package.epub", "EPUB/content.opf is missing"},
        {"an EPUB whose spine names a missing chapter", kBooks / "missing-chapter.epub",
         "its chapter EPUB/text/ch003.xhtml is missing"},
        {"an EPUB chapter that inflates to 100 MB", kBooks / "inflating-chapter.epub",
         "its entry EPUB/text/ch001.xhtml inflates to"},
        {"the same, its headers claiming 1000 bytes", kBooks / "lying-chapter.epub",
         "its entry EPUB/text/ch001.xhtml inflates past the 32 MiB"},
        {"an EPUB whose spine names one 20 MB chapter 20 times", kBooks / "repeated-chapter.epub",
         "its chapters inflate past the 256 MiB a book may have"},
        {"a zip with no book in it", kBooks / "no-book.zip", "no book"},
        {"a zip cut in the middle", dir.write("cut.epub", slurp(kBooks / "lamp-epub3.epub").substr(0, 5000)), "zip"},
        {"an FB2 of several runs' pages cut in the middle",
         dir.write("long-cut.fb2", testing_support::longFb2(400).substr(0, 2 << 20)), "line "},
        {"an EPUB of several runs' pages whose spine names a missing chapter", kBooks / "long-missing-chapter.epub",
         "its chapter EPUB/text/ch004.xhtml is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = dir / ("out-" + c.book.filename().string());
        const Outcome r = runFolivex(c.book, out, dir);
        EXPECT_EQ(r.status, 2) << r.err;
        const std::string named = "cannot read the document \"" + c.book.string() + "\": ";
        EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
        // Searched for from the book's name on, so the reason has to follow it; a match in some
        // earlier message does not count.
        EXPECT_NE(r.err.find(c.says, r.err.find(named)), std::string::npos) << r.err;
        EXPECT_TRUE(r.pages.empty());
        // Not even the top folder may exist, so the book has to be refused before any output is
        // prepared.
        EXPECT_FALSE(fs::exists(out)) << "the output folder was made";
        EXPECT_LT(r.seconds, 60.0);
    }
    // One check after the loop covers all the runs, as the figure is the highest peak of any of
    // them.
    if (!kSanitized) {
        EXPECT_LT(childrenPeakKiB(), 400L * 1024) << "a run took more than 400 MB";
    }
}

TEST(BookRun, NoExternalEntityOrDtdIsLoadedFromAFileOrTheNetwork) {
    testing_support::TempDir dir;
    const fs::path secret = dir.write("secret.txt", "WHAT-THE-BOOK-MUST-NOT-SHOW\n");
    // A listener on the loopback that a fetch of the entity would reach.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    // The address was bound with port 0, which lets the system pick a free port; only now can it
    // be read back for the URL.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";

    const std::string plain = std::string(kFb2Head) + fb2Body("Before, after.");
    // Tries four ways out of the book: a DTD named by the DOCTYPE, an entity that reads a file,
    // one that reads the network, and a parameter entity used inside the DTD itself. With leak and
    // far empty the paragraph is "Before, after.", the same as in the plain book.
    const std::string withEntities = std::string(kFb2Head) + "<!DOCTYPE FictionBook SYSTEM \"" + url +
                                     "\" [\n<!ENTITY leak SYSTEM \"file://" + secret.string() +
                                     "\">\n<!ENTITY far SYSTEM \"" + url + "\">\n<!ENTITY % remote SYSTEM \"" + url +
                                     "\">\n%remote;\n]>\n" + fb2Body("Before,&leak;&far; after.");
    const Outcome want = runFolivex(dir.write("plain.fb2", plain), dir / "out-plain", dir);
    ASSERT_EQ(want.status, 0) << want.err;
    ASSERT_FALSE(want.pages.empty());
    const Outcome got = runFolivex(dir.write("entities.fb2", withEntities), dir / "out-entities", dir);
    // The run may refuse the book; if it pages it, its pages are those of
    // the book without the entities.
    if (got.status == 0) {
        // Compared inside EXPECT_TRUE and not with EXPECT_EQ, which would print the bytes of the
        // pages on a failure.
        EXPECT_TRUE(got.pages == want.pages) << got.pages.size() << " pages, not the " << want.pages.size()
                                             << " of the book without the entities, or other pages";
    } else {
        EXPECT_EQ(got.status, 2) << got.err;
        EXPECT_TRUE(got.pages.empty());
    }
    EXPECT_EQ(got.err.find("WHAT-THE-BOOK"), std::string::npos);
    // A connection is completed by the system and queued from listen on, without an accept, so one
    // made during the run would still be waiting here.
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "the run connected to " << url;
    ::close(listener);
}

TEST(BookRun, ABookGivesThePagesOfItsTextWithItsChaptersOnNewPagesAndItsOwnName) {
    testing_support::TempDir dir;
    // The same paragraphs typed as a text, a paragraph per line, the
    // chapters after a form feed.
    const std::string text = "Book\nAuthor\n\n\f\nOne\n\nFirst paragraph of the first chapter, long enough to wrap "
                             "over a few lines of the page it is on.\nSecond.\n\n\f\nTwo\n\nThird & last.\n";
    // The first paragraph is broken over two lines on purpose: the newline and the space after it
    // must fold into one space to match the typed text.
    const std::string fb2 = std::string(kFb2Head) + kFb2Root +
                            "<description><title-info><author><first-name>Author</first-name></author>"
                            "<book-title>Book</book-title></title-info></description><body><section><title><p>One"
                            "</p></title><p>First paragraph of the first chapter, long enough to wrap\n over a few "
                            "lines of the page it is on.</p><p>Second.</p></section><section><title><p>Two</p></title>"
                            "<p>Third &amp; last.</p></section></body></FictionBook>\n";
    // Each chapter starts a page, as a text's chapters do with --chapters.
    const Outcome want = runFolivex(dir.write("typed.txt", text), dir / "out-typed", dir, {"--chapters"});
    ASSERT_EQ(want.status, 0) << want.err;
    // The same text without --chapters must take fewer pages. Otherwise the comparison below could
    // hold even if chapter breaks did nothing.
    const Outcome runOn = runFolivex(dir / "typed.txt", dir / "out-run-on", dir);
    ASSERT_EQ(runOn.status, 0) << runOn.err;
    EXPECT_GT(want.pages.size(), runOn.pages.size()) << "the chapters start no page of their own";
    const Outcome got = runFolivex(dir.write("book.fb2", fb2), dir / "out-book", dir);
    ASSERT_EQ(got.status, 0) << got.err;
    ASSERT_GE(want.pages.size(), 2u);
    EXPECT_TRUE(got.pages == want.pages) << got.pages.size() << " pages, not the " << want.pages.size()
                                         << " of the text, or other pages";
    // The run must name the book the user gave, not the text file made from it.
    EXPECT_NE(got.err.find("from book.fb2"), std::string::npos) << got.err;
    // Its text is made aside and gone when the run ends.
    EXPECT_EQ(got.err.find("folivex-book-"), std::string::npos) << got.err;
}

// The whole text of an FB2 made here, as a plain text file.
fs::path wholeText(const fs::path& book, const testing_support::TempDir& dir) {
    // Takes the book's stem, so long.fb2 becomes long.txt beside it.
    const fs::path text = dir / (book.stem().string() + ".txt");
    const auto made = host::books::convertBook(book, host::books::BookKind::Fb2, text);
    EXPECT_TRUE(made.ok()) << (made ? "" : made.error());
    return text;
}

TEST(BookRun, ALongBookGivesTheFirstRunOfPagesOfItsWholeText) {
    testing_support::TempDir dir;
    // About four runs' worth of pages.
    const fs::path book = dir.write("long.fb2", testing_support::longFb2(400));
    const fs::path text = wholeText(book, dir);
    const Outcome got = runFolivex(book, dir / "out-book", dir, {"--page-numbers"});
    // Only the text run is given --chapters: a book starts its chapters on new pages by itself, a
    // text has to be told to.
    const Outcome want = runFolivex(text, dir / "out-text", dir, {"--page-numbers", "--chapters"});
    ASSERT_EQ(got.status, 0) << got.err;
    ASSERT_EQ(want.status, 0) << want.err;
    EXPECT_EQ(got.pages.size(), 2000u);
    EXPECT_TRUE(got.pages == want.pages) << got.pages.size() << " pages, not the " << want.pages.size()
                                         << " of the whole text, or other pages";
    // Told that the book goes on past the run, as for the whole text.
    const std::string past = "the book needs more than 2000 pages and a run stops at 2000";
    EXPECT_NE(got.err.find(past), std::string::npos) << got.err;
    EXPECT_NE(want.err.find(past), std::string::npos) << want.err;
}

TEST(BookRun, ALongBookInVolumesGivesEveryVolumeOfItsWholeText) {
    testing_support::TempDir dir;
    // A little more than one run's pages.
    const fs::path book = dir.write("long.fb2", testing_support::longFb2(115));
    const fs::path text = wholeText(book, dir);
    const Outcome got = runFolivex(book, dir / "out-book", dir, {"--volumes"});
    const Outcome want = runFolivex(text, dir / "out-text", dir, {"--volumes", "--chapters"});
    ASSERT_EQ(got.status, 0) << got.err;
    ASSERT_EQ(want.status, 0) << want.err;
    // The first volume is full at 2000 pages and the rest goes to 101MEDIA. With no 102MEDIA the
    // book has to fit in two volumes, so a longer test book would break this test.
    EXPECT_EQ(got.pages.size(), 2000u);
    const auto lastGot = pagesIn(dir / "out-book" / "DCIM" / "101MEDIA");
    const auto lastWant = pagesIn(dir / "out-text" / "DCIM" / "101MEDIA");
    EXPECT_FALSE(lastGot.empty()) << "the book's second volume is missing";
    EXPECT_FALSE(fs::exists(dir / "out-book" / "DCIM" / "102MEDIA"));
    EXPECT_TRUE(got.pages == want.pages);
    EXPECT_TRUE(lastGot == lastWant) << lastGot.size() << " pages in the second volume, not the " << lastWant.size()
                                     << " of the whole text, or other pages";
}

}  // namespace
