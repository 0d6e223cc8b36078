// Documents without a byte-order mark in the encodings readers meet: the
// bundled sample and a Latin text converted with iconv, whole and cut
// short, must be told and read back exactly.
#include <optional>

#include "EngineTestSupport.h"
#include "support/Recode.h"

namespace notepad::testing {
namespace {

// Each test runs a table of byte strings through Document and compares the encoding it settles on
// and the characters it decodes with expected values. In the first table the bytes come from UTF-8
// text recoded into the target encoding, while the expected characters come from the same text by
// way of UTF-32, so the decoder is not checked against itself. The second table sets out where
// zero bytes may stand before a text counts as UTF-16 and not as binary. The third passes an
// encoding name to the open call, which either governs the decoding or makes the open fail with a
// message.
std::string convert(const std::string& utf8, const char* to) { return testing_support::recode(utf8, to); }

std::u32string utf32(const std::string& utf8) {
    const std::string bytes = convert(utf8, "UTF-32LE");
    std::u32string s;
    // Four bytes make one character, lowest byte first. The casts to unsigned bytes keep values
    // from 0x80 up from spreading their sign bit over the higher bytes.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
        s.push_back(static_cast<char32_t>(
            static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
            static_cast<std::uint8_t>(bytes[i + 2]) << 16 | static_cast<std::uint8_t>(bytes[i + 3]) << 24));
    return s;
}

// What the decoder gives: one '\n' for each line break.
std::u32string asDecoded(std::u32string s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Drops the '\r' of a pair and lets its '\n' through on the next turn; a lone '\r', even
        // as the last character, becomes '\n' below. So "a\r\nb\rc" gives "a\nb\nc".
        if (s[i] == U'\r' && i + 1 < s.size() && s[i + 1] == U'\n') continue;
        out.push_back(s[i] == U'\r' ? U'\n' : s[i]);
    }
    return out;
}

std::string russianSample() { return testing_support::russianSample(FOLIVEX_SAMPLE); }

// Cut at a line end before `bytes` UTF-8 bytes, so that no character is cut.
std::string firstLines(const std::string& s, std::size_t bytes) {
    // A break at index `bytes` itself still counts, so the result can be one byte longer than the
    // limit. With no break up to there the cut falls at `bytes` exactly, and the limit must then
    // lie between two characters.
    const std::size_t end = s.rfind('\n', bytes);
    return s.substr(0, end == std::string::npos ? bytes : end + 1);
}

// Starting with the sample's first Russian paragraph.
std::string fromFirstParagraph(const std::string& s, std::size_t bytes) {
    const std::size_t start = s.find("\xD0\x9A\xD0\xBE\xD0\xB3\xD0\xB4\xD0\xB0");  // "Когда"
    EXPECT_NE(start, std::string::npos);
    return firstLines(s.substr(start), bytes);
}

TEST(Encoding, EachEncodingOfATextIsToldAndReadBack) {
    const std::string russian = russianSample();
    const std::string latin = "Le c\xC5\x93ur a ses raisons que la raison ne conna\xC3\xAEt point. O\xC3\xB9 "
                              "\xC3\xAAtes-vous, mon fr\xC3\xA8re ?\n"
                              "\xC3\x9C"
                              "ber die Br\xC3\xBC"
                              "cke gehen wir heute fr\xC3\xBCh, sch\xC3\xB6n und m\xC3\xBC"
                              "de.\n";
    std::string latinOnly = latin;
    latinOnly.replace(latinOnly.find("\xC5\x93"), 2, "oe");  // œ is not in Latin-1
    struct Case {
        const char* name;
        std::string utf8;
        const char* iconvName;
        Encoding encoding;
        // Several encodings share Encoding::SingleByte, so only the name tells KOI8-R from IBM866.
        // Null leaves the name unchecked: the Latin-1 case asks only for a single-byte encoding
        // that gives the right characters.
        const char* reported;
    };
    // The title and short-line cases give the guess little to go on: a Cyrillic letter takes two
    // bytes in UTF-8, so a limit of 50 leaves some 25 letters in a single-byte encoding.
    const Case cases[] = {
        {"whole sample, CP1251", russian, "CP1251", Encoding::Ansi1251, "CP1251"},
        {"whole sample, KOI8-R", russian, "KOI8-R", Encoding::SingleByte, "KOI8-R"},
        {"whole sample, CP866", russian, "CP866", Encoding::SingleByte, "IBM866"},
        {"whole sample, ISO-8859-5", russian, "ISO-8859-5", Encoding::SingleByte, "ISO-8859-5"},
        {"whole sample, UTF-16LE", russian, "UTF-16LE", Encoding::Utf16Le, "UTF-16LE"},
        {"whole sample, UTF-16BE", russian, "UTF-16BE", Encoding::Utf16Be, "UTF-16BE"},
        {"its title, KOI8-R", firstLines(russian, 50), "KOI8-R", Encoding::SingleByte, "KOI8-R"},
        {"its title, CP866", firstLines(russian, 50), "CP866", Encoding::SingleByte, "IBM866"},
        {"its title, ISO-8859-5", firstLines(russian, 50), "ISO-8859-5", Encoding::SingleByte, "ISO-8859-5"},
        {"its title, CP1251", firstLines(russian, 50), "CP1251", Encoding::Ansi1251, "CP1251"},
        {"a short line, KOI8-R", fromFirstParagraph(russian, 30), "KOI8-R", Encoding::SingleByte, "KOI8-R"},
        {"a short line, CP866", fromFirstParagraph(russian, 30), "CP866", Encoding::SingleByte, "IBM866"},
        {"a short line, ISO-8859-5", fromFirstParagraph(russian, 30), "ISO-8859-5", Encoding::SingleByte, "ISO-8859-5"},
        {"a short line, CP1251", fromFirstParagraph(russian, 30), "CP1251", Encoding::Ansi1251, "CP1251"},
        {"a word, UTF-16LE", "ab", "UTF-16LE", Encoding::Utf16Le, "UTF-16LE"},
        {"Russian, UTF-16BE", fromFirstParagraph(russian, 200), "UTF-16BE", Encoding::Utf16Be, "UTF-16BE"},
        {"Latin-1", latinOnly, "ISO-8859-1", Encoding::SingleByte, nullptr},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same file name, so the document of one turn is gone before the
        // next turn overwrites its file.
        const auto doc = openBytes(dir, convert(c.utf8, c.iconvName));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->encoding(), c.encoding);
        if (c.reported != nullptr) {
            EXPECT_EQ(doc->encodingName(), c.reported);
        }
        EXPECT_EQ(codePoints(decodeAll(*doc)), asDecoded(utf32(c.utf8)));
    }
}

// Anything else with a NUL stays a binary file, whatever it decodes as.
TEST(Encoding, Utf16WithoutAMarkNeedsItsZerosOnOneSide) {
    // Joined on as a string of its own, because a string made from the plain literal "\0ELF" would
    // end at its first byte and be empty.
    const std::string nul(1, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<Encoding> wide;  // nothing: a binary file
    };
    // The explicit lengths keep the NULs inside the strings. Read little-endian, the surrogate
    // case ends in the unit 0xDC00 with no high half before it, and the last case gives U+0061,
    // U+0062, U+1163, U+2264 and so on, a different high byte for nearly each unit. That literal
    // is split so that a letter such as 'd' is not taken as another digit of the hex escape before
    // it.
    const Case cases[] = {
        {"little-endian", std::string("H\0i\0!\0", 6), Encoding::Utf16Le},
        {"big-endian", std::string("\0H\0i\0!", 6), Encoding::Utf16Be},
        {"a NUL code unit", std::string("H\0\0\0i\0", 6), std::nullopt},
        {"zeros on both sides", std::string("H\0\0i\0!", 6), std::nullopt},
        {"one zero", nul + "ELF", std::nullopt},
        {"unpaired surrogate", std::string("H\0i\0\x00\xDC", 6), std::nullopt},
        {"zeros beside control codes", std::string("\x01\0\x02\0\x03\0\x04\0", 8), std::nullopt},
        {"high bytes of many blocks",
         std::string("a\0b\0c\x11"
                     "d\x22"
                     "e\x33"
                     "f\x44"
                     "g\x55",
                     14),
         std::nullopt},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = openBytes(dir, c.bytes);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->looksBinary(), !c.wide);
        if (c.wide) {
            EXPECT_EQ(doc->encoding(), *c.wide);
        } else {
            // Looking binary is not enough: the document must not be read as UTF-16 either.
            EXPECT_FALSE(doc->wide());
        }
    }
}

TEST(Encoding, ANamedEncodingTakesThePlaceOfTheGuess) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string encoding;
        std::u32string text;  // empty: the name is refused
        std::string error;
    };
    // In the UTF-8 case 0xCF opens a two-byte sequence that 0xF0 cannot continue, so each byte
    // yields its own U+FFFD, where a guess of CP1251 would have shown two Cyrillic letters.
    const Case cases[] = {
        {"Latin-1 read as Cyrillic would be", "caf\xE9", "latin1", U"caf\u00E9", ""},
        {"KOI8-R in small letters", "\xD0\xD2\xC9\xD7\xC5\xD4", "koi8-r", U"привет", ""},
        {"UTF-16 mark skipped", std::string("\xFF\xFEo\0k\0", 6), "UTF-16", U"ok", ""},
        {"UTF-16 without a mark is little-endian", std::string("o\0k\0", 4), "utf16", U"ok", ""},
        {"UTF-8 over a text that looks like CP1251", "\xCF\xF0", "UTF-8", U"\uFFFD\uFFFD", ""},
        {"unknown", "x", "NO-SUCH-CODE", U"", "iconv knows no encoding named 'NO-SUCH-CODE'"},
        {"multi-byte", "x", "SHIFT_JIS", U"",
         "'SHIFT_JIS' is not a single-byte encoding (folivex reads UTF-8, UTF-16 and single-byte encodings)"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = Document::open(dir.write("doc.txt", c.bytes), 0, {}, c.encoding);
        // A refused name leaves no document to decode, so the case ends once the exact message is
        // compared.
        if (c.text.empty()) {
            ASSERT_FALSE(doc);
            EXPECT_EQ(doc.error(), c.error);
            continue;
        }
        ASSERT_TRUE(doc) << doc.error();
        EXPECT_EQ(codePoints(decodeAll(*doc)), c.text);
    }
}

}  // namespace
}  // namespace notepad::testing
