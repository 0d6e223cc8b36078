// Hyphenation by the distribution's Russian and English patterns, the
// language told by each word's script, and words broken at a line's end.
#include <gtest/gtest.h>

#include "platform/notepad/Hyphenation.h"
#include "platform/notepad/NotepadSettings.h"
#include "platform/notepad/engine/TextLayout.h"
#include "support/TempDir.h"

namespace {

// Loads the hyphenation patterns from the default settings folder and checks them at two levels:
// the break points of single words, and the lines a text layout makes when it may split words. The
// helper reports a failed load but returns null, because a fatal assertion cannot be used in a
// function that returns a value; callers must check the pointer before using it.
std::unique_ptr<notepad::PatternHyphenator> patterns() {
    auto h = notepad::PatternHyphenator::open(notepad::Settings{}.hyphenationFolder);
    EXPECT_TRUE(h) << h.error();
    return h ? std::move(*h) : nullptr;
}

struct WordCase {
    const char* name;
    std::u32string word;
    // Each point is the number of characters before a break, counted in code points and not in
    // UTF-8 bytes: 2 and 6 split hyphenation into hy, phen and ation. An empty list means the word
    // stays whole.
    std::vector<int> points;
};

// GoogleTest finds this by overload and prints the case's name in its messages instead of the raw
// struct.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class Patterns : public ::testing::TestWithParam<WordCase> {};

TEST_P(Patterns, BreakWordsOfEachScriptByItsLanguage) {
    auto h = patterns();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->breakPoints(GetParam().word), GetParam().points);
}

INSTANTIATE_TEST_SUITE_P(
    Words, Patterns,
    ::testing::Values(WordCase{"hyphenation", U"hyphenation", {2, 6}},          // hy-phen-ation
                      WordCase{"information", U"Information", {2, 5, 7}},       // In-for-ma-tion, capital and all
                      WordCase{"perenosy", U"переносы", {2, 4, 6}},             // пе-ре-но-сы
                      WordCase{"elektrichestvo", U"Электричество", {4, 7, 9}},  // Элек-три-че-ство
                      WordCase{"yolochka", U"ёлочка", {4}},                     // ёлоч-ка
                      WordCase{"twoScripts", U"wordслово", {}},                 // no one language
                      WordCase{"greek", U"λόγος", {}}),                         // no patterns for it
    [](const ::testing::TestParamInfo<WordCase>& param) { return std::string(param.param.name); });

// Letters 7 px, the space 3, "-" 7.
class FixedWidths : public notepad::GlyphWidths {
public:
    // Fixed advances make line widths countable by hand, independent of installed fonts.
    int advance(char32_t c) override { return c == U' ' ? 3 : 7; }
};

std::vector<std::u16string> linesOf(const std::string& text, int wrapWidth, notepad::Hyphenator* hyphenator) {
    testing_support::TempDir dir;
    auto doc = notepad::Document::open(dir.write("doc.txt", text));
    EXPECT_TRUE(doc) << doc.error();
    if (!doc) return {};
    FixedWidths widths;
    const notepad::TextLayout layout(*doc, widths, wrapWidth, 28, notepad::LayoutRules{nullptr, hyphenator});
    std::vector<std::u16string> lines;
    // Each line's end is the next line's start, so the walk finishes only if every line moves
    // forward.
    for (std::uint64_t at = layout.textBegin(); !layout.atEnd(at);) {
        const notepad::VisualLine line = layout.lineAt(at);
        std::u16string shown;
        // Runs are joined as laid out, so a hyphen added at a break appears in the result, and so
        // does the space a line ends with.
        for (const notepad::Run& run : line.runs) shown += run.text;
        lines.push_back(shown);
        at = line.end;
    }
    return lines;
}

TEST(Hyphenation, RussianAndEnglishWordsBreakAtTheLinesEnd) {
    auto h = patterns();
    ASSERT_NE(h, nullptr);
    // 91 px: "Он видел " is 55, "элек-" 35 more; "We read " is 48, "infor-" 42 more.
    EXPECT_EQ(linesOf("Он видел электричество", 91, h.get()),
              (std::vector<std::u16string>{u"Он видел элек-", u"тричество"}));
    // The next break, informa-, would need 56 px and reach 104, so the earlier one is taken.
    EXPECT_EQ(linesOf("We read information here", 91, h.get()),
              (std::vector<std::u16string>{u"We read infor-", u"mation here"}));
    // Without patterns the words go whole to the next line.
    EXPECT_EQ(linesOf("Он видел электричество", 91, nullptr),
              (std::vector<std::u16string>{u"Он видел ", u"электричество"}));
    // "information " takes 80 px and "here" 28 more, 108 in all, so the last word gets a line of
    // its own.
    EXPECT_EQ(linesOf("We read information here", 91, nullptr),
              (std::vector<std::u16string>{u"We read ", u"information ", u"here"}));
}

TEST(Hyphenation, MissingPatternsAreNamed) {
    testing_support::TempDir empty;
    const auto h = notepad::PatternHyphenator::open(empty.path().string());
    ASSERT_FALSE(h);
    // The message has to name the absent file, so that a user can tell what to install.
    EXPECT_NE(h.error().find("hyph_ru_RU.dic"), std::string::npos) << h.error();
}

}  // namespace
