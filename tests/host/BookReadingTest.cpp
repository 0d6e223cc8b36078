// Books made by other tools read as their text: every paragraph of the
// source in order, each chapter after a page break, no markup, the notes
// last; and the parts of each format that a chapter of prose does not show.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "host/books/BookConvert.h"
#include "host/books/BookFormat.h"
#include "host/books/BookText.h"
#include "host/books/EpubReader.h"
#include "host/books/HtmlText.h"
#include "host/books/XmlInput.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using host::books::BookKind;

// Converts books to text and compares the result with what is known to be in them. The lamp books
// are checked against the paragraphs and titles readSource takes from lamp.md, through convert;
// short books written inside the tests go through convertString and must match their expected text
// byte for byte. Both helpers ask bookKind first, because convertBook has to be told the kind.
// Other tests call kindOfStart, the XML stream with HtmlText, and the package readers directly,
// with no book file on disk. The tests share only this folder, which is set by the build.
const fs::path kBooks = FOLIVEX_BOOKS_DIR;

using testing_support::slurp;

// Splits at '\n' only. A blank line stays as an empty string and a final newline adds no line, so
// "a\n\nb\n" gives "a", "" and "b". A '\r' is kept, which lets the checks on converted text notice
// one.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Drops leading spaces only, not tabs. For a string of nothing but spaces the search gives npos,
// and erase then empties it.
std::string withoutIndent(std::string s) { return s.erase(0, s.find_first_not_of(' ')); }

// What the book's source says: its chapter titles, and every paragraph in
// order (the titles among them), the note reference as [1].
struct Source {
    // A title stands in both lists: in paragraphs for the order check, and in titles so that the
    // test knows which paragraphs must start a page.
    std::vector<std::string> titles, paragraphs;
    // The note's text without its "[^1]: " mark; the test puts "[1] " in front of it.
    std::string note;
};

Source readSource() {
    Source s;
    // Flips at each "---" line, and lines are skipped while it is true. A lone "---" further down
    // would drop the rest of the source, so these lines must come in pairs around what is not book
    // text.
    bool front = false;
    for (std::string line : linesOf(slurp(kBooks / "lamp.md"))) {
        if (line == "---") {
            front = !front;
            continue;
        }
        // What is left is taken a line at a time, so lamp.md has to keep each paragraph on a
        // single line; a wrapped one would count as two.
        if (front || line.empty()) continue;
        if (line.starts_with("[^1]: ")) {
            // The mark "[^1]: " is 6 characters long. The note is kept out of the paragraphs
            // because the books show it after the last chapter, where an in-order search would not
            // expect it.
            s.note = line.substr(6);
            continue;
        }
        if (line.starts_with("# ")) {
            s.titles.push_back(line.substr(2));
            line = line.substr(2);
        }
        if (line.starts_with("> ")) line = line.substr(2);
        // Only the first reference in a line is rewritten, 4 characters becoming the 3 that a
        // converted book shows. The note's own line never gets here, having been taken above.
        if (const auto at = line.find("[^1]"); at != std::string::npos) line.replace(at, 4, "[1]");
        s.paragraphs.push_back(line);
    }
    return s;
}

// Uses EXPECT and an early return because gtest's ASSERT macros need a function that returns void.
// When the kind is not found the caller gets an empty string, and its own check for at least two
// lines ends the test.
std::string convert(const fs::path& book, const testing_support::TempDir& dir) {
    const auto kind = host::books::bookKind(book);
    EXPECT_TRUE(kind.ok());
    if (!kind) return {};
    const fs::path text = dir / (book.filename().string() + ".txt");
    const auto made = host::books::convertBook(book, *kind, text);
    EXPECT_TRUE(made.ok()) << (made ? "" : made.error());
    return slurp(text);
}

TEST(BookReading, BooksOfOtherToolsGiveEveryParagraphInOrderWithChaptersOnTheirOwnPages) {
    const Source source = readSource();
    // These counts guard the loops below: if lamp.md were misread as empty, there would be no
    // paragraph to look for and the order check would pass on nothing. The 20 paragraphs include
    // the 5 titles.
    ASSERT_EQ(source.titles.size(), 5u);
    ASSERT_EQ(source.paragraphs.size(), 20u);
    testing_support::TempDir dir;
    struct Case {
        const char* file;
        BookKind kind;
        const char* notesTitle;
    };
    for (const Case c :
         {Case{"lamp.fb2", BookKind::Fb2, "Примечания"}, Case{"lamp-1251.fb2", BookKind::Fb2, "Примечания"},
          Case{"lamp.fb2.zip", BookKind::Fb2Zip, "Примечания"}, Case{"lamp-epub2.epub", BookKind::Epub, "Примечания"},
          Case{"lamp-epub3.epub", BookKind::Epub, "Примечания"},
          Case{"lamp-against-spine.epub", BookKind::Epub, "Примечания"},
          Case{"lamp.html", BookKind::Html, "Примечания"}}) {
        SCOPED_TRACE(c.file);
        // The kind is asked for here as well as in convert, so that a wrongly told format is
        // reported as such and not only as wrong text.
        const auto kind = host::books::bookKind(kBooks / c.file);
        ASSERT_TRUE(kind.ok());
        EXPECT_EQ(*kind, c.kind);
        const std::vector<std::string> lines = linesOf(convert(kBooks / c.file, dir));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Фонарщик с Песочной улицы");
        EXPECT_EQ(lines[1], "Ольга Веретенникова");

        // Each paragraph once, whole on its line, after the one before it.
        std::size_t at = 0;
        for (const std::string& paragraph : source.paragraphs) {
            std::size_t found = at;
            while (found < lines.size() && withoutIndent(lines[found]) != paragraph) ++found;
            ASSERT_LT(found, lines.size()) << "missing or out of order: " << paragraph;
            const bool isTitle =
                std::find(source.titles.begin(), source.titles.end(), paragraph) != source.titles.end();
            if (isTitle) {
                EXPECT_EQ(lines[found - 1], "\f") << paragraph << " does not start its page";
            }
            at = found + 1;
        }
        // The notes are the last chapter, the reference's number with its text.
        std::size_t notes = at;
        while (notes < lines.size() && lines[notes] != c.notesTitle) ++notes;
        // The 20 paragraphs before this each took a line, so notes is at least 20 here and notes -
        // 1 names a real line.
        ASSERT_LT(notes, lines.size()) << "no notes chapter after the book";
        EXPECT_EQ(lines[notes - 1], "\f");
        // The note may stand on any line from the notes' title on, but it must be alone there,
        // unindented, with its number in front.
        bool noteShown = false;
        for (std::size_t i = notes; i < lines.size(); ++i) noteShown |= lines[i] == "[1] " + source.note;
        EXPECT_TRUE(noteShown);

        // Looks over the header and the notes too, not just the paragraphs. An angle bracket would
        // be leftover markup, which holds only while lamp.md has none in its prose; "&amp;" and
        // "&#" would be references left undecoded.
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find_first_of("<>"), std::string::npos) << line;
            EXPECT_EQ(line.find("&amp;"), std::string::npos) << line;
            EXPECT_EQ(line.find("&#"), std::string::npos) << line;
            EXPECT_EQ(line.find('\r'), std::string::npos) << line;
            // A form feed only ever stands alone, where a chapter starts.
            if (line.find('\f') != std::string::npos) {
                EXPECT_EQ(line, "\f");
            }
        }
    }
}

TEST(BookReading, TheFormatIsToldFromTheContentNotTheName) {
    struct Case {
        std::string head, name;
        BookKind kind;
    };
    // The start of a zip whose first entry is the EPUB mimetype. 4 signature bytes, 22 zeros and 4
    // bytes of lengths make the 30-byte local header; the lengths say 8 for the name "mimetype"
    // and 0 for extra data, so the content follows the name directly. The literals holding NUL
    // bytes are given their sizes, or the string would end at the first NUL.
    const std::string epubHead = std::string("PK\x03\x04", 4) + std::string(22, '\0') + std::string("\x08\0\0\0", 4) +
                                 "mimetypeapplication/epub+zip";
    // Many rows pair a start with a name that says otherwise: a FictionBook root in book.txt is an
    // FB2, and plain words in book.fb2 are text. The text rows also hold near misses, such as "<"
    // and ">" used as signs, a tag name quoted in a sentence, and XML with another root.
    for (const Case& c : std::vector<Case>{
             {"<?xml version=\"1.0\"?>\n<FictionBook xmlns=\"x\">", "book.txt", BookKind::Fb2},
             {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- made by hand --><fb:FictionBook>", "a", BookKind::Fb2},
             {"<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY e \"x\">]><FictionBook>", "a", BookKind::Fb2},
             {epubHead, "book.zip", BookKind::Epub},
             {std::string("PK\x03\x04", 4) + std::string(40, '\0'), "book.fb2.zip", BookKind::Fb2Zip},
             {"<!DOCTYPE html><title>t</title>", "page", BookKind::Html},
             {"<html><body>x</body></html>", "page.txt", BookKind::Html},
             {"Hello <b>there</b>", "page.htm", BookKind::Html},
             {"a < b and c > d", "notes.html", BookKind::Text},
             {"<FictionBook> is how an FB2 starts, this text says", "notes.txt", BookKind::Text},
             {"<?xml version=\"1.0\"?><note>not a book</note>", "note.xml", BookKind::Text},
             {"Просто текст.", "book.fb2", BookKind::Text},
         }) {
        SCOPED_TRACE(c.name + ": " + c.head);
        EXPECT_EQ(host::books::kindOfStart(c.head, c.name), c.kind);
    }
}

// The name matters as well as the bytes, since bookKind is given the file under that name. The
// folder lives only as long as this call, so the text is returned as a string and not as a path.
std::string convertString(const std::string& name, const std::string& bytes) {
    testing_support::TempDir dir;
    const fs::path book = dir.write(name, bytes);
    const auto kind = host::books::bookKind(book);
    EXPECT_TRUE(kind.ok());
    const auto made = host::books::convertBook(book, *kind, dir / "text");
    EXPECT_TRUE(made.ok()) << (made ? "" : made.error());
    return slurp(dir / "text");
}

// Leaves the root open, so each case must close it with </FictionBook>. The prefix l is declared
// here for the l:href of pictures and notes; without it those attributes would have an undeclared
// prefix.
constexpr const char* kFb2Start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                                  "xmlns:l=\"http://www.w3.org/1999/xlink\">";

TEST(BookReading, EachPartOfABookHasItsOwnLines) {
    struct Case {
        const char* what;
        std::string name, book, text;
    };
    const std::string fb2 = kFb2Start;
    // The expected texts also show what is left out. In the first book the annotation, the
    // language and the src-title-info title do not appear, and the second author is shown by last
    // name without the nickname. An epigraph is indented by 4 spaces and its author by 8; a
    // picture without an alt text is just "[picture]". In the second book the section without a
    // title follows after a blank line, with no form feed, and the notes chapter does not take the
    // title "Notes" from its body.
    for (const Case& c : std::vector<Case>{
             {"FB2: header, epigraph with its author, verse in stanzas, empty line, picture, emphasis", "a.fb2",
              fb2 + "<description><title-info><author><first-name>Анна</first-name><last-name>Лис</last-name></author>"
                    "<author><nickname>x</nickname><last-name>Бор</last-name></author>"
                    "<book-title>Сад</book-title><lang>ru</lang><annotation><p>not shown</p></annotation>"
                    "</title-info><src-title-info><book-title>Other</book-title></src-title-info></description>"
                    "<body><section><title><p>Первая</p></title>"
                    "<epigraph><p>Тихо.</p><text-author>Никто</text-author></epigraph>"
                    "<p>Один <emphasis>два</emphasis> <strong>три</strong>.</p><empty-line/><p>Четыре.</p>"
                    "<poem><stanza><v>Строка раз</v><v>Строка два</v></stanza><stanza><v>Строка три</v></stanza>"
                    "</poem><subtitle>* * *</subtitle><image l:href=\"#p\" alt=\"Дом у реки\"/><image l:href=\"#q\"/>"
                    "<cite><p>Цитата.</p></cite></section></body>"
                    "<binary id=\"p\" content-type=\"image/png\">iVBORw0KGgo=</binary></FictionBook>",
              "Сад\nАнна Лис, Бор\n\n"
              "\f\nПервая\n\n    Тихо.\n        Никто\n\nОдин два три.\n\nЧетыре.\n\n"
              "    Строка раз\n    Строка два\n\n    Строка три\n\n    * * *\n[picture: Дом у реки]\n[picture]\n\n"
              "    Цитата.\n\n"},
             {"FB2: notes body, a second section without a title, entities", "n.fb2",
              fb2 + "<body><section><title><p>One</p></title><p>Tom &amp; Jerry<a l:href=\"#n1\" type=\"note\">1</a>"
                    "&#160;ran.</p></section><section><p>Untitled &#x416;.</p></section></body>"
                    "<body name=\"notes\"><title><p>Notes</p></title><section id=\"n1\"><title><p>1</p></title>"
                    "<p>A cat and a mouse.</p></section></body></FictionBook>",
              "One\n\nTom & Jerry[1]\xC2\xA0ran.\n\nUntitled Ж.\n\f\nПримечания\n\n[1] A cat and a mouse.\n"},
             {"HTML: title, meta author, hidden script and style, h1 breaks, blockquote, list, picture, entities",
              "p.html",
              "<!DOCTYPE html><html lang=\"en\"><head><meta name=\"author\" content=\"J. Smith\">"
              "<title>A page</title><style>p{color:red}</style><script>var x = '<p>no</p>';</script></head>"
              "<body><p>Intro &mdash; text&nbsp;here.</p><h1>Part <i>one</i></h1><p>First<br>line two</p>"
              "<blockquote><p>Quoted.</p></blockquote><ul><li>apples</li><li>pears</li></ul>"
              "<p><img src=\"a.png\" alt=\"a map\"> below</p><h2>Part two</h2><p>End.</p></body></html>",
              "A page\nJ. Smith\n\nIntro \xE2\x80\x94 text\xC2\xA0here.\n\f\nPart one\n\nFirst\nline two\n"
              "    Quoted.\n\n\xE2\x80\xA2 apples\n\xE2\x80\xA2 pears\n\n[picture: a map] below\n\f\nPart "
              "two\n\nEnd.\n"},
             {"HTML in windows-1251, told by its meta", "r.htm",
              std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                          "</head><body><p>\xCF\xF0\xE8\xE2\xE5\xF2</p></body></html>"),
              "Привет\n"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(convertString(c.name, c.book), c.text);
    }
}

// An EPUB chapter, read as XML: HTML's entity names still read as their
// characters where a DTD declares them that is never loaded.
TEST(BookReading, AChapterInXhtmlReadsHtmlEntitiesWithoutItsDtd) {
    const std::string chapter =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
        "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
        "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>X</title></head><body><h2>Title</h2>"
        "<p>a&nbsp;b &amp; c&mdash;d<a epub:type=\"noteref\" href=\"#n\">2</a></p>"
        "<aside epub:type=\"footnote\" id=\"n\"><p>The note.</p></aside><p>After.</p></body></html>";
    std::size_t at = 0;
    // The source hands the chapter over in pieces of at most room bytes and returns 0 once it is
    // used up, which ends the input. With 1000 bytes and a room of 400 it would return 400, 400,
    // 200 and then 0. It holds chapter and at by reference, so both must outlive the stream.
    auto stream = host::books::XmlStream::fromSource(
        [&](char* buffer, int room) {
            const std::size_t n = std::min(chapter.size() - at, static_cast<std::size_t>(room));
            std::copy_n(chapter.data() + at, n, buffer);
            at += n;
            return static_cast<int>(n);
        },
        {}, "ch.xhtml");
    ASSERT_TRUE(stream.ok());
    testing_support::TempDir dir;
    std::FILE* file = std::fopen((dir / "text").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
        // The writers get a block of their own so that they are gone before the file is closed.
        // The order inside matters too: text writes into out, so it is finished first, and
        // out.finish then adds the notes under the title it is given.
        host::books::BookText out(file);
        host::books::HtmlText text(out, false);
        const auto read = host::books::feed(*stream, text);
        ASSERT_TRUE(read.ok()) << read.error();
        text.finish();
        ASSERT_TRUE(out.finish("Notes").ok());
    }
    std::fclose(file);
    // The aside stands before "After." in the chapter but comes out last, under "Notes". The
    // literal is split after \xA0 and \x94 because a hex escape takes in every hex digit that
    // follows, and the next letters, b and d, are such digits.
    EXPECT_EQ(slurp(dir / "text"), "Title\n\na\xC2\xA0"
                                   "b & c\xE2\x80\x94"
                                   "d[2]\nAfter.\n\f\nNotes\n\nThe note.\n\n");
}

TEST(BookReading, ThePackageFileGivesTheSpineInItsOrderLeavingOutWhatIsNotInLine) {
    const std::string package =
        "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title><dc:creator>A</dc:creator>"
        "<dc:creator>B</dc:creator><dc:language>de</dc:language></metadata><manifest>"
        "<item id=\"c\" href=\"text/a%20c.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"b\" href=\"../b.xhtml#start\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"a\" href=\"./text/./z.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"n\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
        "<spine><itemref idref=\"n\" linear=\"no\"/><itemref idref=\"a\"/><itemref idref=\"c\" linear=\"yes\"/>"
        "<itemref idref=\"b\"/></spine></package>";
    const auto read = host::books::readPackage(package, "OPS/content.opf");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->title, "T");
    EXPECT_EQ(read->authors, "A, B");
    EXPECT_EQ(read->language, "de");
    // The order is the spine's (a, c, b), not the manifest's, and n is left out for its
    // linear="no". Paths are resolved against the package's folder OPS: "./text/./z.xhtml" loses
    // its dots, %20 becomes a space, and "../b.xhtml#start" climbs out of OPS and drops its
    // fragment.
    EXPECT_EQ(read->spine, (std::vector<std::string>{"OPS/text/z.xhtml", "OPS/text/a c.xhtml", "b.xhtml"}));

    struct Broken {
        std::string package, says;
    };
    // In order: a spine that names an id the manifest lacks, a spine with nothing in it, and XML
    // that breaks off inside a tag, which is reported with its line.
    for (const Broken& b : std::vector<Broken>{
             {"<package><manifest/><spine><itemref idref=\"x\"/></spine></package>", "its spine names x"},
             {"<package><manifest><item id=\"a\" href=\"a.xhtml\"/></manifest><spine/></package>", "no chapters"},
             {"<package><manifest><item id=\"a\"", "line 1: "},
         }) {
        SCOPED_TRACE(b.package);
        const auto broken = host::books::readPackage(b.package, "content.opf");
        ASSERT_FALSE(broken.ok());
        EXPECT_NE(broken.error().find(b.says), std::string::npos) << broken.error();
    }
    // The PDF comes first on purpose: taking the first rootfile would give other.pdf, so the
    // package has to be picked by its media type.
    const auto container = host::books::packagePath(
        "<?xml version=\"1.0\"?><container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
        "<rootfile full-path=\"other.pdf\" media-type=\"application/pdf\"/>"
        "<rootfile full-path=\"OPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
        "</container>");
    ASSERT_TRUE(container.ok()) << container.error();
    EXPECT_EQ(*container, "OPS/content.opf");
    EXPECT_FALSE(host::books::packagePath("<container><rootfiles/></container>").ok());
}

}  // namespace
