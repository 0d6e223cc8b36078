// Which lines read as chapter headings: one table, headings and the lines
// that only look like them.
#include <gtest/gtest.h>

#include "platform/notepad/engine/ChapterHeadings.h"
#include "platform/notepad/engine/Utf8.h"

namespace notepad {
namespace {

struct HeadingCase {
    const char* line;  // UTF-8
    bool heading;
};

std::u32string decoded(const char* utf8) {
    std::u32string out;
    const auto* p = reinterpret_cast<const std::uint8_t*>(utf8);
    for (std::size_t left = std::char_traits<char>::length(utf8); left > 0;) {
        const Utf8Char c = readUtf8(p, left);
        EXPECT_EQ(c.status, Utf8Status::Ok);
        if (c.status != Utf8Status::Ok) break;
        out.push_back(c.codePoint);
        p += c.length;
        left -= static_cast<std::size_t>(c.length);
    }
    return out;
}

class Headings : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(Headings, ReadAsTheyAre) {
    EXPECT_EQ(readsAsChapterHeading(decoded(GetParam().line)), GetParam().heading) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Headings,
    ::testing::Values(
        // Every form the reader's books use.
        HeadingCase{"Глава 5", true}, HeadingCase{"ГЛАВА V", true}, HeadingCase{"Глава пятая", true},
        HeadingCase{"Chapter 12", true}, HeadingCase{"CHAPTER XII", true}, HeadingCase{"Часть вторая", true},
        HeadingCase{"Part Two", true}, HeadingCase{"Пролог", true}, HeadingCase{"Эпилог", true},
        HeadingCase{"Prologue", true}, HeadingCase{"Epilogue", true}, HeadingCase{"Предисловие", true},
        HeadingCase{"Послесловие", true}, HeadingCase{"Introduction", true},
        // Set out as headings are: indented, with a title, a full stop, compound numbers.
        HeadingCase{"    Глава 1", true}, HeadingCase{"Глава 1. Начало", true},
        HeadingCase{"Chapter 3: The Road", true}, HeadingCase{"ГЛАВА ДВАДЦАТЬ ПЕРВАЯ", true},
        HeadingCase{"Part Twenty-One", true}, HeadingCase{"Chapter 7 \xE2\x80\x94 Home", true},
        HeadingCase{"Epilogue.", true}, HeadingCase{"Часть I\t", true},
        // Lines that start so but go on as sentences, or say something else.
        HeadingCase{"Chapter 12 was the longest of them all.", false},
        HeadingCase{"Part of the plan was simple.", false}, HeadingCase{"Глава семьи вошёл в дом.", false},
        HeadingCase{"Introduction to algorithms", false}, HeadingCase{"Глава", false}, HeadingCase{"Chapter", false},
        HeadingCase{"глава 5", false}, HeadingCase{"Chapter 12345", false}, HeadingCase{"Chapter Itself", false},
        HeadingCase{"Prologues", false}, HeadingCase{"", false}, HeadingCase{"Главаа 5", false},
        HeadingCase{"5. Глава", false},
        HeadingCase{"Chapter 1. A title that goes on and on far beyond any heading of a book, past eighty letters",
                    false}),
    [](const ::testing::TestParamInfo<HeadingCase>& param) { return "Case" + std::to_string(param.index); });

}  // namespace
}  // namespace notepad
