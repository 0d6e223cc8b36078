// A book's text made a stretch at a time: each stretch is the start of the
// whole text in whole lines, and what a broken book shows without being read
// through is found before any text is made.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "host/books/BookConvert.h"
#include "host/books/BookFormat.h"
#include "support/FileBytes.h"
#include "support/LongBook.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using host::books::BookConversion;
using host::books::BookKind;
using testing_support::longFb2;

const fs::path kBooks = FOLIVEX_BOOKS_DIR;

using testing_support::slurp;

TEST(BookConversion, EachStretchIsTheStartOfTheWholeTextInWholeLines) {
    testing_support::TempDir dir;
    const std::vector<std::pair<std::string, BookKind>> books{
        {"lamp.fb2", BookKind::Fb2},         {"lamp-1251.fb2", BookKind::Fb2},
        {"lamp.fb2.zip", BookKind::Fb2Zip},  {"lamp-epub2.epub", BookKind::Epub},
        {"lamp-epub3.epub", BookKind::Epub}, {"lamp-against-spine.epub", BookKind::Epub},
        {"lamp.html", BookKind::Html},
    };
    for (const auto& [name, kind] : books) {
        SCOPED_TRACE(name);
        const fs::path whole = dir / (name + ".whole");
        ASSERT_TRUE(host::books::convertBook(kBooks / name, kind, whole).ok());
        const std::string want = slurp(whole);
        ASSERT_GT(want.size(), 1000u);

        const fs::path text = dir / (name + ".text");
        auto conversion = BookConversion::start(kBooks / name, kind, text);
        ASSERT_TRUE(conversion.ok()) << conversion.error();
        BookConversion& book = **conversion;
        std::uint64_t stretches = 0;
        double share = 0.0;
        for (std::uint64_t wanted = 1; !book.whole(); wanted += 97) {
            ASSERT_TRUE(book.convertTo(wanted).ok());
            const std::string got = slurp(text);
            ASSERT_LE(got.size(), want.size());
            ASSERT_EQ(got, want.substr(0, got.size())) << "after asking for " << wanted << " bytes";
            if (book.whole()) break;
            ++stretches;
            // The stretch is what was asked for, in whole lines; a line begun after it may follow.
            ASSERT_GE(book.wholeLineBytes(), wanted);
            ASSERT_LE(book.wholeLineBytes(), got.size());
            ASSERT_EQ(got[book.wholeLineBytes() - 1], '\n');
            ASSERT_EQ(got.find('\n', book.wholeLineBytes()), std::string::npos);
            // The share of the book read only grows.
            EXPECT_GE(book.shareInText(), share);
            EXPECT_LE(book.shareInText(), 1.0);
            share = book.shareInText();
        }
        EXPECT_EQ(slurp(text), want);
        EXPECT_EQ(book.wholeLineBytes(), want.size());
        EXPECT_EQ(book.shareInText(), 1.0);
        // A piece of HTML is parsed at a time, of 64 KiB, the whole of this page.
        EXPECT_GT(stretches, kind == BookKind::Html ? 0u : 5u);
    }
}

TEST(BookConversion, AnFb2IsWholeOnlyWhenItEndsItsRoot) {
    const struct {
        std::string tail;
        bool whole;
    } cases[] = {
        {"<p>x</p></body></FictionBook>", true},
        {"</body></FictionBook>\n\n  \r\n\t", true},
        {"</body></FictionBook  >\n", true},
        {"</body></fb:FictionBook>\n", true},
        {"</body></FictionBook", false},
        {"</body></FictionBo", false},
        {"<p>x</p></body>\n", false},
        {"<p>half a paragr", false},
        {"", false},
        {"\n\n", false},
        {"</NotFictionBook>", false},
        {"</:FictionBook>", false},
        {"<FictionBook/>", false},
        {"</body></FictionBook>x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        EXPECT_EQ(host::books::endsWithFb2Root(c.tail), c.whole);
    }
}

TEST(BookConversion, ALongBookStartsWithoutBeingReadThroughUnlessItIsCutShort) {
    testing_support::TempDir dir;
    const std::string book = longFb2(300);
    ASSERT_GT(book.size(), 2u << 20);
    const auto whole = BookConversion::start(dir.write("long.fb2", book), BookKind::Fb2, dir / "long.txt");
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_EQ(fs::file_size(dir / "long.txt"), 0u) << "text was made before it was asked for";
    ASSERT_TRUE((*whole)->convertTo(64 << 10).ok());
    EXPECT_FALSE((*whole)->whole());
    EXPECT_LT(fs::file_size(dir / "long.txt"), 80u << 10) << "more of the book was made than asked for";
    // About 64 KiB of text out of some 3 MB.
    EXPECT_GT((*whole)->shareInText(), 0.01);
    EXPECT_LT((*whole)->shareInText(), 0.05);

    // Cut past any first stretch of text: it is refused at its start, with the line it breaks off at.
    const auto cut = BookConversion::start(dir.write("cut.fb2", book.substr(0, book.size() * 2 / 3)), BookKind::Fb2,
                                           dir / "cut.txt");
    ASSERT_FALSE(cut.ok());
    EXPECT_NE(cut.error().find("line "), std::string::npos) << cut.error();

    // A comment after the root is no fault: such a book is read through at once, and whole.
    const auto remark =
        BookConversion::start(dir.write("remark.fb2", book + "<!-- the end -->\n"), BookKind::Fb2, dir / "remark.txt");
    ASSERT_TRUE(remark.ok()) << remark.error();
    EXPECT_TRUE((*remark)->whole());

    // A long HTML page, too, is read only as far as asked.
    std::string page = "<!DOCTYPE html>\n<html><head><title>Long</title></head><body>\n";
    while (page.size() < (2u << 20)) page += "<p>The lamp over the bridge burned all night long.</p>\n";
    const auto html =
        BookConversion::start(dir.write("long.html", page + "</body></html>\n"), BookKind::Html, dir / "html.txt");
    ASSERT_TRUE(html.ok()) << html.error();
    ASSERT_TRUE((*html)->convertTo(64 << 10).ok());
    EXPECT_FALSE((*html)->whole());
    EXPECT_LT(fs::file_size(dir / "html.txt"), 200u << 10) << "more of the page was made than asked for";

    // An EPUB whose spine names a chapter the zip lacks, far past a run's pages, is refused before any text.
    const auto missing = BookConversion::start(kBooks / "long-missing-chapter.epub", BookKind::Epub, dir / "m.txt");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("its chapter EPUB/text/ch004.xhtml is missing"), std::string::npos)
        << missing.error();
    EXPECT_EQ(fs::file_size(dir / "m.txt"), 0u);
}

}  // namespace
