// Characters a font lacks come from the closest installed font that has
// them; only characters no font has are boxes. Inconsolata (Debian's
// fonts-inconsolata) has Latin letters and no Cyrillic ones.
#include <gtest/gtest.h>

#include "platform/win32/text/FontLocator.h"
#include "tests/text/FontTestSupport.h"

namespace win32::text {
namespace {

using testing::kBlack;
using testing::whiteSurface;

constexpr const char* kLatinOnly = "Inconsolata";
constexpr char32_t kNoFontHasIt = 0xFDD0;  // a noncharacter: no font maps it

TEST(FontFallback, ALatinFontDrawsCyrillicAsTheFallbackFontDoes) {
    for (const int size : {8, 14, 32}) {
        SCOPED_TRACE(size);
        const auto latin = testing::openOrFail({kLatinOnly, size});
        ASSERT_NE(latin, nullptr);
        const auto file = FallbackFonts({kLatinOnly, size}).fontFor(U'Ж');
        ASSERT_TRUE(file.has_value());
        const auto lender = testing::openOrFail({file->path, size});
        ASSERT_NE(lender, nullptr);
        EXPECT_NE(lender->familyName(), latin->familyName());

        EXPECT_TRUE(latin->covers(U'Ж'));
        EXPECT_EQ(latin->advance(U'Ж'), lender->advance(U'Ж'));
        // On the same baseline, the same pixels.
        auto ours = whiteSurface(80, 80), theirs = whiteSurface(80, 80);
        std::vector<char32_t> missing;
        latin->draw(ours, 10, 10, u"Жё", kBlack, ours.bounds(), &missing);
        lender->draw(theirs, 10, 10 + latin->metrics().ascent - lender->metrics().ascent, u"Жё", kBlack,
                     theirs.bounds());
        EXPECT_TRUE(missing.empty());
        EXPECT_GT(testing::countInk(ours), 0);
        EXPECT_TRUE(testing::sameImage(ours, theirs));
    }
}

TEST(FontFallback, LayoutWidthsAreTheDrawnOnes) {
    const auto latin = testing::openOrFail({kLatinOnly, 14});
    ASSERT_NE(latin, nullptr);
    const std::u16string text = u"aЖb";
    const int width = latin->measure(text);
    EXPECT_EQ(width, latin->advance(U'a') + latin->advance(U'Ж') + latin->advance(U'b'));
    // The b after the borrowed letter is drawn where the widths put it.
    auto whole = whiteSurface(100, 40), pieces = whiteSurface(100, 40);
    latin->draw(whole, 5, 5, text, kBlack, whole.bounds());
    latin->draw(pieces, 5, 5, u"aЖ", kBlack, pieces.bounds());
    latin->draw(pieces, 5 + latin->advance(U'a') + latin->advance(U'Ж'), 5, u"b", kBlack, pieces.bounds());
    EXPECT_TRUE(testing::sameImage(whole, pieces));
    EXPECT_LE(testing::inkBox(whole).right, 5 + width + 1);
}

TEST(FontFallback, TheFallbackFollowsTheStyleAskedFor) {
    FontRequest bold{kLatinOnly, 14};
    bold.bold = true;
    FontRequest regular{kLatinOnly, 14};
    const auto boldFile = FallbackFonts(bold).fontFor(U'Ж');
    const auto regularFile = FallbackFonts(regular).fontFor(U'Ж');
    ASSERT_TRUE(boldFile && regularFile);
    EXPECT_NE(boldFile->path.find("Bold"), std::string::npos) << boldFile->path;
    EXPECT_EQ(regularFile->path.find("Bold"), std::string::npos) << regularFile->path;
}

TEST(FontFallback, OnlyWhatNoFontHasIsABoxAndIsNamed) {
    const auto latin = testing::openOrFail({kLatinOnly, 14});
    ASSERT_NE(latin, nullptr);
    EXPECT_FALSE(FallbackFonts({kLatinOnly, 14}).fontFor(kNoFontHasIt).has_value());
    EXPECT_FALSE(latin->covers(kNoFontHasIt));
    auto s = whiteSurface(100, 40);
    std::vector<char32_t> missing;
    const std::u16string text = u"x\uFDD0Ж\uFDD0";
    latin->draw(s, 2, 2, text, kBlack, s.bounds(), &missing);
    EXPECT_EQ(missing, (std::vector<char32_t>{kNoFontHasIt, kNoFontHasIt}));
    // The box has the width of the font's own .notdef glyph, as before.
    EXPECT_GT(latin->advance(kNoFontHasIt), 0);
}

}  // namespace
}  // namespace win32::text
