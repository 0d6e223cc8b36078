// Pages of every size a reader's device shows: each page file is the size
// asked for, and every line of the book is on a page, in order, as Notepad
// showed it and as the page's pixels show it.
#include <cstdio>
#include <tuple>

#include "PageImage.h"
#include "RunFixture.h"
#include "ShownLines.h"
#include "host/Volumes.h"
#include "platform/notepad/NotepadWindow.h"
#include "platform/notepad/TextFont.h"
#include "platform/runtime/App.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi32.h"

namespace app_tests {
namespace {

using SizeCase = std::tuple<notepad::PageSize, int>;

constexpr int kLines = 120;

// "Line 0001 Й" ...: the breve of the line below a page would show in it.
std::string numberedWithBreves() {
    std::string s;
    char buf[32];
    for (int i = 1; i <= kLines; ++i) {
        std::snprintf(buf, sizeof buf, "Line %04d \xD0\x99\n", i);
        s += buf;
    }
    return s;
}

struct Layout {
    notepad::PageGeometry geometry;
    int ascent = 0;
};

Layout layoutFor(const notepad::PageSize& page, int pixels) {
    win32::MachineScope scope;
    const HFONT font = notepad::makeTextFont("DejaVu Sans", pixels);
    Layout l;
    l.geometry = notepad::geometryFor(notepad::NotepadProgram::storedRows(notepad::placedHeight(page)),
                                      notepad::lineMetrics(font));
    const HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    l.ascent = tm.tmAscent;
    DeleteDC(dc);
    DeleteObject(font);
    return l;
}

// Ink: dark in all three channels, so the red outline is none.
bool rowHasInk(const PageImage& img, int y) {
    for (int x = 1; x < img.width - 2; ++x) {
        const std::uint8_t* p = img.at(x, y);
        if (p[0] < 160 && p[1] < 160 && p[2] < 160) return true;
    }
    return false;
}

class PageSizes : public RunFixture, public ::testing::WithParamInterface<SizeCase> {
protected:
    void TearDown() override {
        // The run told the application its page size; the next test starts from the default.
        runtime::App::current().pageWidth = 320;
        runtime::App::current().pageHeight = 240;
    }
};

TEST_P(PageSizes, EveryLineIsOnAPageOfTheSizeAskedForInOrder) {
    const auto [page, pixels] = GetParam();
    auto c = config(dir.write("book.txt", numberedWithBreves()));
    c.page = page;
    c.notepad.pixelSize = pixels;
    const std::uint64_t screenfuls = host::planBook(c, true).pages;
    host::HeadlessOptions options;
    ShownLines shown;
    shown.attach(options);
    const RunResult r = run(c, options);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.messages, (std::vector<std::string>{kDoneMessage, kFeedbackMessage}));
    // The count made before the run agrees with what Notepad showed.
    EXPECT_EQ(r.pages.size(), std::max<std::size_t>(screenfuls + 1, 3));
    ASSERT_EQ(shown.pages.size(), r.pages.size());

    // Read back: each page goes on from where the one before stopped (the
    // last may repeat lines), its lines in order, and every line is shown.
    int next = 1;
    for (std::size_t p = 0; p < shown.pages.size(); ++p) {
        int previous = 0;
        for (const std::string& line : shown.pages[p].lines) {
            int n = 0;
            if (std::sscanf(line.c_str(), "Line %d", &n) != 1) continue;
            EXPECT_EQ(n, previous == 0 ? n : previous + 1) << "page " << p;
            EXPECT_LE(n, next) << "page " << p << " skips to line " << n << " past line " << next;
            if (n == next) ++next;
            previous = n;
        }
    }
    EXPECT_EQ(next, kLines + 1) << "lines from " << next << " on were never shown";

    // And in the pixels: a blank margin above the first line, ink in the
    // band of every line Notepad showed, nothing below the last one.
    const Layout layout = layoutFor(page, pixels);
    const notepad::PageGeometry& g = layout.geometry;
    for (std::size_t p = 0; p < r.pages.size(); ++p) {
        const PageImage img = loadPage(r.pages[p]);
        ASSERT_EQ(img.width, page.width) << "page " << p;
        ASSERT_EQ(img.height, page.height) << "page " << p;
        for (int y = 1; y < g.topMargin - 1; ++y) EXPECT_FALSE(rowHasInk(img, y)) << "page " << p << " row " << y;
        int lastText = -1;
        for (std::size_t i = 0; i < shown.pages[p].lines.size(); ++i) {
            if (shown.pages[p].lines[i].empty()) continue;
            const int top = g.topMargin + static_cast<int>(i) * g.pitch;
            bool ink = false;
            for (int y = std::max(top, 1); y <= top + layout.ascent && y < page.height; ++y) ink = ink || rowHasInk(img, y);
            EXPECT_TRUE(ink) << "page " << p << ": no ink where line " << i << " is shown";
            lastText = top;
        }
        ASSERT_GE(lastText, 0) << "page " << p;
        // The lines have no descenders: below the last one's baseline the page is blank.
        for (int y = lastText + layout.ascent + 2; y < page.height; ++y)
            EXPECT_FALSE(rowHasInk(img, y)) << "page " << p << ": ink below the last line, row " << y;
    }
}

std::string caseName(const ::testing::TestParamInfo<SizeCase>& param) {
    const auto& [page, pixels] = param.param;
    return std::to_string(page.width) + "x" + std::to_string(page.height) + "At" + std::to_string(pixels) + "px";
}

INSTANTIATE_TEST_SUITE_P(ReadersDevices, PageSizes,
                         ::testing::Combine(::testing::Values(notepad::PageSize{320, 240}, notepad::PageSize{480, 272},
                                                              notepad::PageSize{400, 240}, notepad::PageSize{640, 480},
                                                              notepad::PageSize{800, 600}, notepad::PageSize{240, 320}),
                                            ::testing::Values(8, 14, 32)),
                         caseName);

}  // namespace
}  // namespace app_tests
