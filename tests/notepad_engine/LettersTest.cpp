// Letter case and script for the joining and hyphenation rules, checked
// against the C library's Unicode tables.
#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>

#include "platform/notepad/engine/Letters.h"

namespace notepad {
namespace {

TEST(Letters, CaseAgreesWithTheCLibraryForLatinAndCyrillic) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    int letters = 0;
    for (char32_t c = 0x20; c < 0x500; ++c) {
        if (!isLetter(c)) continue;
        ++letters;
        const auto w = static_cast<wint_t>(c);
        EXPECT_EQ(isLowercase(c), std::iswlower(w) != 0) << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(toLowercase(c), static_cast<char32_t>(std::towlower(w))) << std::hex << static_cast<unsigned>(c);
    }
    std::setlocale(LC_CTYPE, "C");
    EXPECT_GT(letters, 450);  // the whole of both alphabets was compared
}

TEST(Letters, ScriptsAreLatinCyrillicOrOther) {
    EXPECT_EQ(scriptOf(U'q'), Script::Latin);
    EXPECT_EQ(scriptOf(U'É'), Script::Latin);
    EXPECT_EQ(scriptOf(U'ж'), Script::Cyrillic);
    EXPECT_EQ(scriptOf(U'Ё'), Script::Cyrillic);
    for (char32_t c : {U'-', U' ', U'5', U'×', U'λ', kSoftHyphen}) EXPECT_EQ(scriptOf(c), Script::Other);
}

}  // namespace
}  // namespace notepad
