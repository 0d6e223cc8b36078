// A text gives the same pages in every encoding a reader may have it in,
// and in a font without its letters it is still readable: the letters come
// from a fallback font, and only characters no font has are boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "app/PageImage.h"
#include "app/RunFixture.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi/GdiObjects.h"
#include "support/Recode.h"

namespace {

namespace fs = std::filesystem;
using app_tests::fileBytes;
using testing_support::recode;

// Whole lines of the sample's start: a few pages, Russian and English.
std::string sampleStart() {
    const std::string s = testing_support::russianSample(FOLIVEX_SAMPLE);
    return s.substr(0, s.rfind('\n', 6000) + 1);
}

class EncodingRun : public app_tests::RunFixture {
protected:
    app_tests::RunResult runText(const std::string& name, const std::string& bytes, const std::string& encoding = {},
                                 const std::string& font = {}) {
        host::SessionConfig c = config(dir.write(name + "/text.txt", bytes));
        c.outDir = dir / name / "out";
        fs::create_directories(c.outDir);
        c.notepad.encoding = encoding;
        if (!font.empty()) c.notepad.font = font;
        host::HeadlessOptions options;
        options.atEnd = [this](win32::Machine& m, app::Form1&) { missing = m.stock().missingCharacters; };
        return run(c, options);
    }

    void expectSamePages(const app_tests::RunResult& got, const app_tests::RunResult& want) {
        ASSERT_EQ(got.status, 0);
        ASSERT_EQ(got.pages.size(), want.pages.size());
        for (std::size_t i = 0; i < want.pages.size(); ++i)
            EXPECT_EQ(fileBytes(got.pages[i]), fileBytes(want.pages[i])) << "page " << i + 1;
    }

    std::set<char32_t> missing;
};

TEST_F(EncodingRun, EveryEncodingOfATextGivesItsUtf8Pages) {
    const std::string russian = sampleStart();
    const app_tests::RunResult utf8 = runText("utf8", russian);
    ASSERT_EQ(utf8.status, 0);
    ASSERT_GE(utf8.pages.size(), 4u);
    struct Case {
        const char* iconvName;
        const char* named;  // given as --encoding, or told from the text
    };
    for (const Case c : {Case{"KOI8-R", ""}, Case{"CP866", ""}, Case{"ISO-8859-5", ""}, Case{"CP1251", ""},
                         Case{"UTF-16LE", ""}, Case{"UTF-16BE", ""}, Case{"KOI8-R", "koi8-r"}}) {
        SCOPED_TRACE(std::string(c.iconvName) + " " + c.named);
        expectSamePages(runText(std::string(c.iconvName) + c.named, recode(russian, c.iconvName), c.named), utf8);
    }

    std::string latin;
    for (int i = 0; i < 40; ++i)
        latin += "Le c\xC3\xA6ur a ses raisons que la raison ne conna\xC3\xAEt point, dit-il \xC3\xA0 sa s\xC5\x93ur. "
                 "\xC3\x9C"
                 "ber die Br\xC3\xBC"
                 "cke gehen wir fr\xC3\xBCh.\n";
    std::string latin1 = latin;
    for (std::size_t at; (at = latin1.find("\xC5\x93")) != std::string::npos;) latin1.replace(at, 2, "oe");
    const app_tests::RunResult latinUtf8 = runText("latin-utf8", latin1);
    ASSERT_GE(latinUtf8.pages.size(), 3u);
    SCOPED_TRACE("ISO-8859-1");
    expectSamePages(runText("latin1", recode(latin1, "ISO-8859-1")), latinUtf8);
}

// Dark share of a page, from 0 (white) to 1.
double ink(const fs::path& page) {
    const app_tests::PageImage img = app_tests::loadPage(page);
    double dark = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) dark += 1.0 - img.at(x, y)[1] / 255.0;
    return img.width * img.height > 0 ? dark / (img.width * img.height) : 0.0;
}

TEST_F(EncodingRun, CyrillicInALatinFontIsDrawnFromAFallbackFont) {
    // The sample's lines without Latin letters: Russian only.
    std::string text;
    {
        std::istringstream lines(sampleStart());
        for (std::string line; std::getline(lines, line);)
            if (std::none_of(line.begin(), line.end(),
                             [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
                text += line + "\n";
    }
    const app_tests::RunResult latinFont = runText("latin-font", text, "", "Inconsolata");
    const std::set<char32_t> missingWithLetters = missing;
    // The fallback the text library picks for Inconsolata's missing letters.
    const app_tests::RunResult cyrillicFont = runText("cyrillic-font", text, "", "DejaVu Sans Mono");
    // Every Cyrillic letter replaced by a character no font has.
    std::string boxes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b == 0xD0 || b == 0xD1) && i + 1 < text.size()) {
            boxes += "\xEF\xB7\x90";  // U+FDD0
            ++i;
        } else {
            boxes += text[i];
        }
    }
    const app_tests::RunResult boxFont = runText("boxes", boxes, "", "Inconsolata");
    ASSERT_EQ(latinFont.status, 0);
    ASSERT_EQ(cyrillicFont.status, 0);
    ASSERT_EQ(boxFont.status, 0);
    EXPECT_TRUE(missingWithLetters.empty());
    EXPECT_EQ(missing, std::set<char32_t>{0xFDD0});
    ASSERT_GE(latinFont.pages.size(), 3u);
    // As much ink as in a font with the letters, over the whole text (the
    // fonts' widths differ, so their lines break in other places); boxes
    // (Inconsolata's are empty) leave the pages nearly white.
    auto totalInk = [](const app_tests::RunResult& r) {
        double sum = 0;
        for (std::size_t i = 0; i + 1 < r.pages.size(); ++i) sum += ink(r.pages[i]);
        return sum;
    };
    EXPECT_GT(totalInk(latinFont), 0.8 * totalInk(cyrillicFont));
    EXPECT_LT(totalInk(latinFont), 1.25 * totalInk(cyrillicFont));
    EXPECT_LT(totalInk(boxFont), 0.3 * totalInk(latinFont));
}

}  // namespace
