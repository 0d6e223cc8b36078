// Page numbers: every page's footer says "k / N" (N the pages the run makes),
// below the text lines with paper between, and every line still shows once.
#include <cstdio>
#include <string>
#include <tuple>

#include "PageImage.h"
#include "RunFixture.h"
#include "ShownLines.h"
#include "host/Volumes.h"

namespace app_tests {
namespace {

using NumberCase = std::tuple<notepad::PageSize, int>;

// Rows of a page that hold dark ink (the black text) or any ink (the grey
// footer too); the outline's columns left out.
bool rowHas(const PageImage& img, int y, int below) {
    for (int x = 2; x < img.width - 3; ++x) {
        const std::uint8_t* p = img.at(x, y);
        if (p[0] < below && p[1] < below && p[2] < below) return true;
    }
    return false;
}

class PageNumbers : public RunFixture, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(PageNumbers, EveryFooterSaysItsPageOfTheBookBelowTheText) {
    const auto [page, pixels] = GetParam();
    auto c = config(dir.write("book.txt", numberedLines(300)));
    c.page = page;
    c.notepad.pixelSize = pixels;
    c.notepad.pageNumbers.shown = true;
    const std::uint64_t planned = host::planBook(c, true)->pages;
    c.notepad.pageNumbers.total = planned;
    host::HeadlessOptions options;
    ShownLines shown;
    shown.attach(options);
    const RunResult r = run(c, options);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.pages.size(), planned);
    ASSERT_GE(shown.pages.size(), r.pages.size());
    shown.pages.resize(r.pages.size());

    int next = 1;
    for (std::size_t p = 0; p < shown.pages.size(); ++p) {
        EXPECT_EQ(shown.pages[p].footer, std::to_string(p + 1) + " / " + std::to_string(planned));
        for (const std::string& line : shown.pages[p].lines) {
            int n = 0;
            if (std::sscanf(line.c_str(), "Line %d", &n) != 1) continue;
            EXPECT_EQ(n, next) << "page " << p;
            next = n + 1;
        }
    }
    EXPECT_EQ(next, 301) << "lines from " << next << " on were never shown";

    // In the pixels: grey ink at the foot, black text above it, a row of
    // paper between them.
    for (std::size_t p = 0; p < r.pages.size(); ++p) {
        const PageImage img = loadPage(r.pages[p]);
        ASSERT_EQ(img.height, page.height);
        int lastText = -1, footerTop = -1, footerBottom = -1;
        for (int y = 1; y < img.height; ++y)
            if (rowHas(img, y, 40)) lastText = y;
        for (int y = lastText + 1; y < img.height; ++y) {
            if (!rowHas(img, y, 200)) continue;
            if (footerTop < 0) footerTop = y;
            footerBottom = y;
        }
        ASSERT_GE(lastText, 0) << "page " << p;
        ASSERT_GE(footerTop, 0) << "page " << p << ": no footer";
        EXPECT_GE(footerTop, lastText + 2) << "page " << p << ": the footer touches the text";
        EXPECT_GE(footerBottom - footerTop, 4) << "page " << p;
    }
}

std::string caseName(const ::testing::TestParamInfo<NumberCase>& param) {
    const auto& [page, pixels] = param.param;
    return std::to_string(page.width) + "x" + std::to_string(page.height) + "At" + std::to_string(pixels) + "px";
}

INSTANTIATE_TEST_SUITE_P(Pages, PageNumbers,
                         ::testing::Values(NumberCase{notepad::PageSize{320, 240}, 8},
                                           NumberCase{notepad::PageSize{320, 240}, 14},
                                           NumberCase{notepad::PageSize{320, 240}, 32},
                                           NumberCase{notepad::PageSize{480, 272}, 14},
                                           NumberCase{notepad::PageSize{240, 320}, 20}),
                         caseName);

}  // namespace
}  // namespace app_tests
