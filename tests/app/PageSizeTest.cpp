// Pages of every size a reader's device shows: each page file is the size
// asked for, and every line of the book is on a page, in order, as Notepad
// showed it and as the page's pixels show it.
#include <array>
#include <cstdio>
#include <tuple>

#include "PageImage.h"
#include "RunFixture.h"
#include "ShownLines.h"
#include "app/Form1.h"
#include "host/ScreenSize.h"
#include "host/Volumes.h"
#include "platform/notepad/NotepadWindow.h"
#include "platform/notepad/TextFont.h"
#include "platform/runtime/App.h"
#include "platform/win32/Machine.h"
#include "platform/win32/Screen.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/pixels/Surface.h"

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

class PageSizes : public RunFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PageSizes, EveryLineIsOnAPageOfTheSizeAskedForInOrder) {
    const auto [page, pixels] = GetParam();
    auto c = config(dir.write("book.txt", numberedWithBreves()));
    c.page = page;
    c.notepad.pixelSize = pixels;
    const std::uint64_t screenfuls = host::planBook(c, true)->pages;
    host::HeadlessOptions options;
    ShownLines shown;
    shown.attach(options);
    const RunResult r = run(c, options);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.messages, (std::vector<std::string>{kDoneMessage, kFeedbackMessage}));
    // The count made before the run agrees with what Notepad showed; the
    // pages captured after the last (copies of it, which end the run) are gone.
    EXPECT_EQ(r.pages.size(), screenfuls);
    for (std::size_t p = 1; p < r.pages.size(); ++p)
        EXPECT_NE(fileBytes(r.pages[p]), fileBytes(r.pages[p - 1])) << "page " << p << " is a copy of the one before";
    ASSERT_GT(shown.pages.size(), r.pages.size());
    shown.pages.resize(r.pages.size());

    // Read back: each page goes on from where the one before stopped, its
    // lines in order, and every line is shown once.
    int next = 1;
    for (std::size_t p = 0; p < shown.pages.size(); ++p) {
        for (const std::string& line : shown.pages[p].lines) {
            int n = 0;
            if (std::sscanf(line.c_str(), "Line %d", &n) != 1) continue;
            EXPECT_EQ(n, next) << "page " << p;
            next = n + 1;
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
        for (int y = 1; y < std::max(g.topMargin - 1, 2); ++y)
            EXPECT_FALSE(rowHasInk(img, y)) << "page " << p << " row " << y;
        int lastText = -1;
        for (std::size_t i = 0; i < shown.pages[p].lines.size(); ++i) {
            if (shown.pages[p].lines[i].empty()) continue;
            const int top = g.topMargin + static_cast<int>(i) * g.pitch;
            bool ink = false;
            for (int y = std::max(top, 1); y <= top + layout.ascent && y < page.height; ++y)
                ink = ink || rowHasInk(img, y);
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

// The window around the canvas, and where the run pins Notepad, for a page size.
struct FormCase {
    notepad::PageSize page;
    RECT canvas;     // the picture box, border included, in client pixels
    int buttonLeft;  // the label stays at 8, both on the canvas's row below it
    SIZE client;
    RECT notepad;
    SIZE screen;  // once grown for the page
};

std::array<long, 4> edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
std::array<long, 2> extent(long width, long height) { return {width, height}; }

class FormForPage : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormForPage, TheCanvasIsThePageAndTheRestMovesBelowIt) {
    const FormCase& c = GetParam();
    win32::MachineScope scope;
    runtime::App::of(scope.machine()).pageWidth = c.page.width;
    runtime::App::of(scope.machine()).pageHeight = c.page.height;
    app::Form1 form;
    const auto& box = form.Picture2;
    EXPECT_EQ(edges(RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()}), edges(c.canvas));
    EXPECT_EQ(box.scaleWidth(), c.page.width);
    EXPECT_EQ(box.scaleHeight(), c.page.height);
    ASSERT_TRUE(box.picture());
    EXPECT_EQ(box.picture()->width(), c.page.width) << "the initial picture is drawn at the page's size";
    EXPECT_EQ(box.picture()->height(), c.page.height);
    EXPECT_EQ(form.Label1.left(), 8);
    EXPECT_EQ(form.Label1.top(), c.canvas.bottom + 4);
    EXPECT_EQ(form.Command7.top(), c.canvas.bottom + 4);
    EXPECT_EQ(form.Command7.left(), c.buttonLeft);
    EXPECT_LE(form.Label1.left() + form.Label1.width(), form.Command7.left()) << "the label and the button overlap";
    const RECT window = form.windowRect();
    EXPECT_EQ(extent(window.right - window.left - 6, window.bottom - window.top - 24),
              extent(c.client.cx, c.client.cy));
    EXPECT_EQ(edges(form.notepadPlacement()), edges(c.notepad));
    host::fitScreen(scope.machine(), form);
    const auto& screen = win32::screenOf(scope.machine());
    EXPECT_EQ(extent(screen.width(), screen.height()), extent(c.screen.cx, c.screen.cy));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FormForPage,
    ::testing::Values(
        // The program as it is: 348 x 298 for Notepad, the window and the screen unchanged.
        FormCase{{320, 240}, {8, 8, 332, 252}, 224, {339, 311}, {10, 10, 358, 308}, {1280, 1024}},
        FormCase{{480, 272}, {8, 8, 492, 284}, 384, {499, 343}, {10, 10, 518, 340}, {1280, 1024}},
        // Upright and narrow: the button keeps its place beside the label.
        FormCase{{240, 320}, {8, 8, 252, 332}, 224, {339, 391}, {10, 10, 278, 388}, {1280, 1070}},
        FormCase{{800, 600}, {8, 8, 812, 612}, 704, {819, 671}, {10, 10, 838, 668}, {1280, 1350}},
        FormCase{{64, 64}, {8, 8, 76, 76}, 224, {339, 135}, {10, 10, 102, 132}, {1280, 1024}},
        FormCase{{2048, 2048}, {8, 8, 2060, 2060}, 1952, {2067, 2119}, {10, 10, 2086, 2116}, {2117, 2798}}),
    [](const ::testing::TestParamInfo<FormCase>& param) {
        return std::to_string(param.param.page.width) + "x" + std::to_string(param.param.page.height);
    });

}  // namespace
}  // namespace app_tests
