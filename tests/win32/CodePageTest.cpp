// Strings across the ...A functions: the machine's ANSI code page, 1251.
#include <string>

#include "platform/win32/kernel32.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

class CodePageTest : public MachineTest {
protected:
    // Converts in two calls: the first has no buffer and only measures, the second fills a string
    // of exactly that size. Because the length is passed explicitly, no terminating zero is
    // counted or stored.
    std::string toAnsi(std::u16string_view text) {
        const int n =
            WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<std::size_t>(n), '\0');
        EXPECT_EQ(
            WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr),
            n);
        return out;
    }
    // The reverse of toAnsi, using the same measure-then-fill steps, with the result counted in
    // UTF-16 units.
    std::u16string fromAnsi(std::string_view bytes) {
        const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::u16string out(static_cast<std::size_t>(n), u'\0');
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
        return out;
    }
};

TEST_F(CodePageTest, TheAnsiCodePageIs1251) { EXPECT_EQ(GetACP(), 1251u); }

TEST_F(CodePageTest, RussianTextRoundTrips) {
    struct Case {
        const char16_t* text;
        const char* bytes;
    };
    // The expected bytes are spelled as escapes, so they do not depend on the encoding of the
    // source. Ё and ё sit apart from the other Russian letters, at A8 and B8, and so get a row of
    // their own.
    const Case cases[] = {
        {u"Блокнот", "\xC1\xEB\xEE\xEA\xED\xEE\xF2"},
        {u"TEXT - Блокнот", "TEXT - \xC1\xEB\xEE\xEA\xED\xEE\xF2"},
        {u"Ёё Жж Яя", "\xA8\xB8 \xC6\xE6 \xDF\xFF"},
        {u"Старт", "\xD1\xF2\xE0\xF0\xF2"},
        {u"№ € «»", "\xB9 \x88 \xAB\xBB"},
        {u"plain ASCII 123", "plain ASCII 123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::utf16ToUtf8(c.text));
        EXPECT_EQ(toAnsi(c.text), c.bytes);
        EXPECT_EQ(fromAnsi(c.bytes), c.text);
        // The machine's own converter is held to the same results as the API functions, so the two
        // cannot drift apart.
        EXPECT_EQ(machine.codePage().toAnsi(c.text), c.bytes);
        EXPECT_EQ(machine.codePage().fromAnsi(c.bytes), c.text);
    }
}

TEST_F(CodePageTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    struct Case {
        const char16_t* text;
        const char* bytes;
    };
    // Each character here is a single UTF-16 unit and becomes one question mark, so the length of
    // the text is kept.
    const Case cases[] = {
        {u"日本", "??"},
        {u"a\u03A9b", "a?b"},               // Greek capital omega
        {u"\u00FC\u00E9", "??"},            // Latin letters 1251 lacks
        {u"Жук \u2603", "\xC6\xF3\xEA ?"},  // a snowman
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::utf16ToUtf8(c.text));
        EXPECT_EQ(toAnsi(c.text), c.bytes);
        EXPECT_EQ(machine.codePage().toAnsi(c.text), c.bytes);
        BOOL used = FALSE;
        char buf[32];
        WideCharToMultiByte(CP_ACP, 0, c.text, -1, buf, sizeof buf, nullptr, &used);
        EXPECT_TRUE(used);
    }
    // The flag starts as TRUE here and as FALSE in the loop, so in both cases the call itself must
    // have written the expected value.
    BOOL used = TRUE;
    char buf[32];
    WideCharToMultiByte(CP_ACP, 0, u"Блокнот", -1, buf, sizeof buf, nullptr, &used);
    EXPECT_FALSE(used);
}

TEST_F(CodePageTest, LengthsAndBuffers) {
    // -1 takes the terminating zero along.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"Блокнот", -1, nullptr, 0, nullptr, nullptr), 8);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC1\xEB\xEE", -1, nullptr, 0), 4);
    char small[3] = {'x', 'x', 'x'};
    // Seven bytes are needed and three are offered. The result is 0, not the number of bytes that
    // would have fitted.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"Блокнот", 7, small, 3, nullptr, nullptr), 0) << "too small a buffer";
    WCHAR wide[8] = {};
    // The eighth unit is the terminating zero, which the string built from the array on the next
    // line needs to find its end.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC1\xEB\xEE\xEA\xED\xEE\xF2", -1, wide, 8), 8);
    EXPECT_EQ(std::u16string(wide), u"Блокнот");
}

}  // namespace
}  // namespace win32test
