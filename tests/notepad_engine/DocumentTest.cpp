/*
 * Checks how a Document is opened from a file, which encoding it settles on, and how a Decoder
 * turns its bytes into characters. Tests write exact bytes into a TempDir, mostly through
 * openBytes, and then compare decodeAll's output: the code points, and for each character the byte
 * offset just after it. Those offsets matter as much as the text, since they show that no byte is
 * skipped or counted twice. Ranges of a file and failed opens go through Document::open directly,
 * where the error text can be read. Tests of bytes beyond the detection window pad the file past
 * 64 KiB first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/notepad_engine/EngineTestSupport.h"
#include "tests/support/OrdinaryUser.h"

namespace notepad {
namespace {

using testing::codePoints;
using testing::decodeAll;
using testing::openBytes;
using testing::TempDir;

// The tests put their deciding bytes just before, on or just after this many bytes from the file's
// start, because encoding and binary detection are expected to look no further.
constexpr std::size_t k64K = 64 * 1024;

// Bytes are split by hand, so the result does not depend on the machine's own byte order. The mark
// goes through the same put as the text and so comes out as FF FE or FE FF. Pass bom = false for a
// piece that is appended to others, or U+FEFF would land in the middle of the text.
std::string utf16(std::u16string_view text, bool littleEndian, bool bom = true) {
    std::string out;
    auto put = [&](char16_t u) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    };
    if (bom) put(0xFEFF);
    for (char16_t u : text) put(u);
    return out;
}

// textBegin is the length of the mark in bytes: 3 for UTF-8 with a mark, 2 for UTF-16, 0 where
// there is none.
struct EncodingCase {
    const char* name;
    std::string bytes;
    Encoding encoding;
    std::uint64_t textBegin;
    std::u32string text;
};

// In the upper-half case byte 98 has no character in the code page and must come out as U+FFFD,
// still one character for one byte.
TEST(Document, DetectsAndDecodesEachEncoding) {
    const EncodingCase cases[] = {
        {"utf8 without mark", "Привет, world", Encoding::Utf8, 0, U"Привет, world"},
        {"utf8 with mark", "\xEF\xBB\xBFЁж\xF0\x9F\x98\x80", Encoding::Utf8, 3, U"Ёж\U0001F600"},
        {"plain ascii", "just text", Encoding::Utf8, 0, U"just text"},
        {"utf16le", utf16(u"Жa\U0001F600z", true), Encoding::Utf16Le, 2, U"Жa\U0001F600z"},
        {"utf16be", utf16(u"Жa\U0001F600z", false), Encoding::Utf16Be, 2, U"Жa\U0001F600z"},
        {"cp1251 russian", "\xC0\xB8\xA8\xE0\xFF \xCC\xEE\xF1\xEA\xE2\xE0", Encoding::Ansi1251, 0,
         U"\u0410\u0451\u0401\u0430\u044F Москва"},
        {"cp1251 upper half", "\x80\x88\x96\x98\xA0\xB9\xBF", Encoding::Ansi1251, 0,
         U"\u0402\u20AC\u2013\uFFFD\u00A0\u2116\u0457"},
    };
    // One folder serves all cases: each openBytes rewrites the same doc.txt, and the document of
    // the case before is gone by then, so no open document has its file changed under it.
    TempDir dir;
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = openBytes(dir, c.bytes);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->encoding(), c.encoding);
        EXPECT_EQ(doc->textBegin(), c.textBegin);
        EXPECT_EQ(doc->size(), c.bytes.size());
        const auto chars = decodeAll(*doc);
        EXPECT_EQ(codePoints(chars), c.text);
        ASSERT_FALSE(chars.empty());
        // The last offset meets the file's size, so nothing at the end was left undecoded; the
        // loop below adds that each character moves the offset forward.
        EXPECT_EQ(chars.back().after, c.bytes.size());
        for (std::size_t i = 1; i < chars.size(); ++i) EXPECT_GT(chars[i].after, chars[i - 1].after);
    }
}

TEST(Document, LineEndsAreOneBreakEach) {
    TempDir dir;
    auto doc = openBytes(dir, "a\r\nb\nc\rd\r");
    ASSERT_NE(doc, nullptr);
    const auto chars = decodeAll(*doc);
    EXPECT_EQ(codePoints(chars), U"a\nb\nc\nd\n");
    // The break "\r\n" takes the offset from 1 to 3 in one step, while the lone "\n" and "\r" move
    // it by one. The closing "\r" has no byte after it and still counts as a break.
    const std::vector<std::uint64_t> after{1, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(chars.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(chars[i].after, after[i]) << i;
    EXPECT_TRUE(doc->endsWithLineBreak());
}

TEST(Document, Utf16LineEndsCountCodeUnits) {
    TempDir dir;
    auto doc = openBytes(dir, utf16(u"a\r\nb\rc\n", true));
    ASSERT_NE(doc, nullptr);
    const auto chars = decodeAll(*doc);
    EXPECT_EQ(codePoints(chars), U"a\nb\nc\n");
    // Offsets are in bytes, not units: the mark takes 2, so "a" ends at 4, and "\r\n" is four
    // bytes, ending at 8.
    const std::vector<std::uint64_t> after{4, 8, 10, 12, 14, 16};
    ASSERT_EQ(chars.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(chars[i].after, after[i]) << i;
    EXPECT_TRUE(doc->endsWithLineBreak());
}

TEST(Document, BrokenUtf16ReadsAsReplacement) {
    TempDir dir;
    // A lone low surrogate, a high surrogate before 'x', and an odd last byte.
    std::string bytes = utf16(std::u16string{char16_t(0xDC00), char16_t(0xD83D), u'x'}, true) + "\x41";
    auto doc = openBytes(dir, bytes);
    ASSERT_NE(doc, nullptr);
    const auto chars = decodeAll(*doc);
    // The unpaired high surrogate must not swallow the unit after it, so 'x' survives. The odd
    // byte gives a replacement of its own, which brings the last offset to 9, the full size.
    EXPECT_EQ(codePoints(chars), U"\uFFFD\uFFFDx\uFFFD");
    EXPECT_EQ(chars.back().after, bytes.size());
    EXPECT_FALSE(doc->endsWithLineBreak());
}

TEST(Document, InvalidUtf8LaterInTheFileGivesOneReplacementPerBadByte) {
    TempDir dir;
    // Valid in the first 64 KiB, so the document is UTF-8; the file is a
    // whole number of pages long, so a read past its end would touch memory
    // beyond the mapping.
    std::string bytes(k64K, 'a');
    const std::string tail = "\xC3\x28\xED\xA0\x80\xC0\xAFok\xF0\x9F\x98";
    bytes.append(4096 - tail.size(), 'b');
    bytes += tail;
    ASSERT_EQ(bytes.size() % 4096, 0u);
    auto doc = openBytes(dir, bytes);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->encoding(), Encoding::Utf8);
    // The tail is 12 bytes and the file 65536 + 4096 = 69632, so decoding starts at 69620 and the
    // padding stays out of the comparison. Twelve bytes give twelve characters here, since none of
    // the broken sequences is taken as a whole.
    const std::uint64_t from = bytes.size() - tail.size();
    const auto chars = decodeAll(*doc, from);
    // C3 28: a lead without its continuation; ED A0 80: a surrogate; C0 AF:
    // an overlong form; F0 9F 98: a sequence cut by the end of the file.
    EXPECT_EQ(codePoints(chars), U"\uFFFD(\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDok\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(chars.back().after, bytes.size());
}

// Two-byte sequences at the edges of their range, and one cut by the end
// of a file that ends on a page boundary (a read past it would fault).
TEST(Document, TwoByteUtf8SequencesAreReadToTheirBoundsAndNoFurther) {
    struct Case {
        const char* name;
        std::string tail;
        std::u32string expected;
    };
    // C2 80 and DF BF are the first and last valid two-byte forms. C1 BF would spell U+007F, which
    // fits in one byte, so both its bytes are refused.
    const Case cases[] = {
        {"lowest lead", "\xC2\x80", U"\u0080"},
        {"highest lead", "\xDF\xBF", U"\u07FF"},
        {"overlong lead", "\xC1\xBF", U"\uFFFD\uFFFD"},
        {"lead before a non-continuation", "\xD0\xC0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"lead as the last byte", "z\xD0", U"z\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string bytes(k64K, 'a');
        // The padding shrinks by the tail's length, so the tail always ends exactly on the page
        // boundary. It also lies past the first 64 KiB, where its bad bytes cannot turn the
        // document into cp1251.
        bytes.append(4096 - c.tail.size(), 'b');
        bytes += c.tail;
        ASSERT_EQ(bytes.size() % 4096, 0u);
        auto doc = openBytes(dir, bytes);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->encoding(), Encoding::Utf8);
        const auto chars = decodeAll(*doc, bytes.size() - c.tail.size());
        EXPECT_EQ(codePoints(chars), c.expected);
        EXPECT_EQ(chars.back().after, bytes.size());
    }
}

TEST(Document, Utf8DetectionLooksAtTheFirst64KiBOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        Encoding expected;
    };
    // Spaces, so that a lone high byte after them reads as a Cyrillic word
    // rather than as an accented Latin letter.
    const std::string fill(k64K - 1, ' ');
    // The first two cases differ only in what follows D0: with more file behind it the cut
    // sequence is forgiven, but at the file's real end it is an error, and the text is taken as
    // cp1251.
    const Case cases[] = {
        // "Ж" is D0 96: its first byte is the last byte of the window.
        {"sequence cut by the window", fill + "\xD0\x96 more", Encoding::Utf8},
        {"sequence cut by the end of the file", fill + "\xD0", Encoding::Ansi1251},
        {"bad byte inside the window", "abc\xE0\xF2\xEE", Encoding::Ansi1251},
        {"bad byte after the window", fill + "x\xFF\xFE", Encoding::Utf8},
        {"short cp1251 file", "\xCF\xF0\xE8\xE2\xE5\xF2", Encoding::Ansi1251},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = openBytes(dir, c.bytes);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->encoding(), c.expected);
    }
}

TEST(Document, BinaryDetection) {
    struct Case {
        const char* name;
        std::string bytes;
        bool binary;
    };
    // Built by count, because a "\0" literal converted to a string would stop at its zero and be
    // empty.
    const std::string nul(1, '\0');
    // In UTF-16 a zero counts only as a whole unit. "c" followed by U+0100 is stored as 63 00 00
    // 01, with two zero bytes side by side that belong to different units, and is still text.
    const Case cases[] = {
        {"plain text", "hello\nworld\n", false},
        {"nul at the start", nul + "ELF", true},
        {"nul after a mark", "\xEF\xBB\xBF" + nul, true},
        {"nul in cp1251", "\xCF\xF0" + nul + "\xE8", true},
        {"nul past 64 KiB", std::string(k64K, 'a') + nul, false},
        {"utf16 text with zero bytes", utf16(u"abc\u0100", true), false},
        {"utf16 with U+0000", utf16(std::u16string(u"ab") + char16_t(0) + u"c", false), true},
        {"utf16 U+0000 past 32 Ki units", utf16(std::u16string(32 * 1024, u'a') + char16_t(0), true), false},
        {"empty", "", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = openBytes(dir, c.bytes);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->looksBinary(), c.binary);
    }
}

TEST(Document, EmptyFileAndMarkOnlyFileHaveNoText) {
    TempDir dir;
    // With no text, textBegin equals the size: 0, 3 and 2 here.
    for (const std::string& bytes : {std::string(), std::string("\xEF\xBB\xBF"), std::string("\xFF\xFE")}) {
        auto doc = openBytes(dir, bytes);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->size(), bytes.size());
        EXPECT_EQ(doc->textBegin(), bytes.size());
        EXPECT_TRUE(decodeAll(*doc).empty());
        EXPECT_FALSE(doc->looksBinary());
        EXPECT_FALSE(doc->endsWithLineBreak());
    }
}

TEST(Document, DecoderStartsAtTheTextInsideAMark) {
    TempDir dir;
    auto doc = openBytes(dir, "\xEF\xBB\xBFok");
    ASSERT_NE(doc, nullptr);
    // Offset 1 lies within the three-byte mark, so the decoder moves up to 3 rather than reading
    // the mark's remaining bytes as text.
    Decoder decoder(*doc, 1);
    EXPECT_EQ(decoder.offset(), 3u);
    EXPECT_EQ(codePoints(decodeAll(*doc, 1)), U"ok");
}

// A part of a file read as a document of its own, as a volume of a long
// book is: in the encoding of the whole file, even where the part alone
// would be guessed otherwise.
TEST(Document, ARangeReadsInTheWholeFilesEncoding) {
    struct Case {
        const char* name;
        std::string head, middle, tail;  // the file; the range is the middle
        Encoding encoding;
        std::u32string middleText;
    };
    const std::u16string head = u"Первая\n", middle = u"РЁ middle\r\n", tail = u"last";
    // "РЁ" in the code page is D0 A8, which alone reads as UTF-8 "Ш".
    const Case cases[] = {
        {"cp1251", "\xCF\xE5\xF0\xE2\xE0\xFF\n", "\xD0\xA8 middle\r\n", "last", Encoding::Ansi1251, U"РЁ middle\n"},
        {"utf8 with mark",
         "\xEF\xBB\xBF"
         "Первая\n",
         "РЁ middle\r\n", "last", Encoding::Utf8, U"РЁ middle\n"},
        {"utf16le", utf16(head, true), utf16(middle, true, false), utf16(tail, true, false), Encoding::Utf16Le,
         U"РЁ middle\n"},
        {"utf16be", utf16(head, false), utf16(middle, false, false), utf16(tail, false, false), Encoding::Utf16Be,
         U"РЁ middle\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.write("book.txt", c.head + c.middle + c.tail);
        const std::uint64_t begin = c.head.size(), end = begin + c.middle.size();
        const auto part = Document::open(path, begin, end);
        ASSERT_TRUE(part) << part.error();
        EXPECT_EQ(part->encoding(), c.encoding);
        EXPECT_EQ(part->textBegin(), 0u);
        EXPECT_EQ(part->size(), c.middle.size());
        EXPECT_TRUE(part->endsWithLineBreak());
        const auto chars = decodeAll(*part);
        EXPECT_EQ(codePoints(chars), c.middleText);
        ASSERT_FALSE(chars.empty());
        EXPECT_EQ(chars.back().after, c.middle.size()) << "offsets count from the range's start";

        // The last part runs to the end of the file; the first keeps the mark.
        const auto last = Document::open(path, end);
        ASSERT_TRUE(last) << last.error();
        EXPECT_EQ(codePoints(decodeAll(*last)), U"last");
        EXPECT_FALSE(last->endsWithLineBreak());
        const auto whole = Document::open(path);
        ASSERT_TRUE(whole) << whole.error();
        // Beginning at the whole text's start gives a document that still counts from the file's
        // first byte. For UTF-8 the head is 3 + 13 = 16 bytes, and the part has size 16 and
        // textBegin 3, not size 13 and textBegin 0.
        const auto first = Document::open(path, whole->textBegin(), begin);
        ASSERT_TRUE(first) << first.error();
        EXPECT_EQ(first->textBegin(), whole->textBegin());
        EXPECT_EQ(first->size(), begin);
        EXPECT_EQ(codePoints(decodeAll(*first)), U"Первая\n");
    }
}

TEST(Document, ARangePastTheEndOfTheFileStopsAtTheEnd) {
    TempDir dir;
    const auto path = dir.write("short.txt", "abc");
    // The end is cut to the file's 3 bytes, leaving one byte from 2. A start beyond the end, as
    // with 10 below, gives an empty document and not an error.
    const auto beyond = Document::open(path, 2, 100);
    ASSERT_TRUE(beyond) << beyond.error();
    EXPECT_EQ(beyond->size(), 1u);
    EXPECT_EQ(codePoints(decodeAll(*beyond)), U"c");
    const auto empty = Document::open(path, 10, 20);
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(empty->size(), 0u);
    EXPECT_TRUE(decodeAll(*empty).empty());
}

TEST(Document, OpenFailuresNameThePathAndTheReason) {
    TempDir dir;
    const auto file = dir.write("plain.txt", "x");
    const auto fifo = dir.path() / "pipe";
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        const char* reason;
    };
    const Case cases[] = {
        {dir.path() / "missing.txt", "No such file or directory"},
        {dir.path(), "Is a directory"},
        {file / "below", "Not a directory"},
        {fifo, "not a regular file"},
    };
    for (const Case& c : cases) {
        const auto doc = Document::open(c.path);
        ASSERT_FALSE(doc) << c.path;
        EXPECT_EQ(doc.error(), "cannot open " + c.path.string() + ": " + c.reason);
    }
}

TEST(Document, UnreadableFileIsAnError) {
    TempDir dir;
    const auto file = dir.write("secret.txt", "x");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // Permission bits do not hold back a privileged user, so the check is handed to
    // passesAsOrdinaryUser as one bool. The folder can still be removed afterwards, since deleting
    // a file needs rights on its folder, not on the file.
    EXPECT_TRUE(testing_support::passesAsOrdinaryUser([&] {
        const auto doc = Document::open(file);
        return !doc && doc.error() == "cannot open " + file.string() + ": Permission denied";
    }));
}

}  // namespace
}  // namespace notepad
