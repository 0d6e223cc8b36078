#include <gtest/gtest.h>

#include <fstream>

#include "platform/notepad/engine/TextView.h"
#include "tests/notepad_engine/EngineTestSupport.h"

namespace notepad {
namespace {

using testing::describe;
using testing::FixedWidths;
using testing::TempDir;

constexpr int kWrap = 319;
constexpr int kTab = 56;
constexpr int kLinesPerPage = 14;
constexpr std::size_t kBlocks = 50;

// One mebibyte of prose after a heading: lines of a few to a few hundred words, Latin and
// Cyrillic, ending in a line break.
std::string proseBlock() {
    static const char* const kWords[] = {"lorem", "ipsum", "страница", "за",   "страницей",
                                         "dolor", "текст", "sit",      "amet", "book"};
    std::string block = "Chapter one\n";
    unsigned seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    while (block.size() < (1u << 20)) {
        const unsigned words = 1 + next() % 300;
        for (unsigned w = 0; w < words; ++w) {
            if (w > 0) block += ' ';
            block += kWords[next() % std::size(kWords)];
        }
        block += '\n';
    }
    return block;
}

// A page holds at most kLinesPerPage + 1 lines, each of at most one call per
// character that fits (the space is the narrowest, 3 px) plus one.
constexpr long kPageCalls = (kLinesPerPage + 1) * (kWrap / 3 + 2);

TEST(BigDocument, FiftyMegabytesOpenAndPageWithoutLayingOutTheWhole) {
    TempDir dir;
    const std::string block = proseBlock();
    const auto path = dir.path() / "big.txt";
    {
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < kBlocks; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    const std::uint64_t size = block.size() * kBlocks;
    ASSERT_GE(size, 50u << 20);

    auto doc = Document::open(path);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->size(), size);
    EXPECT_EQ(doc->encoding(), Encoding::Utf8);
    EXPECT_FALSE(doc->looksBinary());

    FixedWidths widths;
    TextLayout layout(*doc, widths, kWrap, kTab);
    TextView view(layout, kLinesPerPage);
    EXPECT_EQ(view.visibleLines().size(), static_cast<std::size_t>(kLinesPerPage + 1));
    EXPECT_EQ(describe(view.visibleLines().front()), "0:Chapter one");
    EXPECT_GT(widths.calls, 0);
    EXPECT_LE(widths.calls, kPageCalls);
    EXPECT_LT(view.progress(), 0.001);

    widths.calls = 0;
    ASSERT_TRUE(view.pageDown());
    EXPECT_LE(widths.calls, kPageCalls);

    // Jump to the start of the last logical line and page to the end.
    const std::size_t lastLineInBlock = block.rfind('\n', block.size() - 2) + 1;
    const std::uint64_t lastLine = size - (block.size() - lastLineInBlock);
    widths.calls = 0;
    view.scrollTo(lastLine);
    EXPECT_EQ(view.topOffset(), lastLine);
    int pages = 0;
    while (view.pageDown()) ASSERT_LT(++pages, 10);
    EXPECT_LE(widths.calls, (pages + 2) * kPageCalls);
    EXPECT_DOUBLE_EQ(view.progress(), 1.0);
    EXPECT_TRUE(view.visibleLines().back().runs.empty()) << "the final line break leaves an empty last line";
}

}  // namespace
}  // namespace notepad
