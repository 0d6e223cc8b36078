// The capture run end to end: pages, their order and dates, and how a run ends.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "PageImage.h"
#include "RunFixture.h"
#include "app/Form1.h"
#include "host/MessageLine.h"
#include "platform/notepad/NotepadSettings.h"
#include "platform/notepad/TextFont.h"
#include "platform/runtime/Error.h"
#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"

namespace app_tests {
namespace {

using namespace std::chrono;

// The layout of a page in the default Notepad font, as the stand-in draws it.
notepad::PageGeometry defaultGeometry() {
    win32::MachineScope scope;
    const HFONT font = notepad::makeTextFont("DejaVu Sans", notepad::Settings{}.pixelSize);
    const notepad::PageGeometry g = notepad::geometryFor(240, notepad::lineMetrics(font));
    DeleteObject(font);
    return g;
}

int bandTop(const notepad::PageGeometry& g, int band) { return g.topMargin + band * g.pitch; }

// True when text band `a` of one page shows the same line as band `b` of
// another. Pages are JPEG pictures, so pixels may differ a little; another
// line differs by whole glyphs. The outline's columns and each band's first
// row are left out.
bool sameBand(const PageImage& p, int a, const PageImage& q, int b, const notepad::PageGeometry& g) {
    int far = 0;
    for (int row = 1; row < g.pitch; ++row)
        for (int x = 1; x < 318; ++x) {
            const std::uint8_t* u = p.at(x, bandTop(g, a) + row);
            const std::uint8_t* v = q.at(x, bandTop(g, b) + row);
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(u[k]) - int(v[k])) > 100) ++far;
        }
    // Measured: the same line after JPEG coding differs in at most a handful
    // of channel values; different lines of this document in 36 or more.
    return far < 20;
}

bool bandHasInk(const PageImage& p, int band, const notepad::PageGeometry& g) {
    for (int row = 1; row < g.pitch; ++row)
        for (int x = 1; x < 318; ++x)
            if (p.at(x, bandTop(g, band) + row)[0] < 128) return true;
    return false;
}

sys_days fileDate(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return floor<days>(system_clock::from_time_t(st.st_mtime));
}

TEST_F(RunFixture, EveryLineShowsOnceInOrderAndNoPageRepeats) {
    // 100 lines, 13 a page.
    const auto doc = dir.write("book.txt", numberedLines(100));
    const RunResult r = run(config(doc));
    ASSERT_EQ(r.status, 0);
    const notepad::PageGeometry g = defaultGeometry();
    const int perPage = g.linesPerPage;
    ASSERT_EQ(perPage, 13);

    // Tops at lines 0, 13, ..., 91: the last page is lines 92 to 100 with
    // paper below; the pages that ended the run, copies of it, are gone.
    ASSERT_EQ(r.pages.size(), 8u);
    std::vector<PageImage> pages;
    for (const auto& p : r.pages) {
        pages.push_back(loadPage(p));
        ASSERT_EQ(pages.back().width, 320);
        ASSERT_EQ(pages.back().height, 240);
    }
    for (std::size_t i = 0; i + 1 < r.pages.size(); ++i)
        EXPECT_NE(fileBytes(r.pages[i]), fileBytes(r.pages[i + 1])) << i;

    // Every band of a full page holds a line, the last page's first 9; no
    // line of a page comes back on the next one.
    for (int p = 0; p < 8; ++p) {
        const int shown = p < 7 ? perPage : 9;
        for (int b = 0; b < perPage; ++b) {
            EXPECT_EQ(bandHasInk(pages[static_cast<std::size_t>(p)], b, g), b < shown) << "page " << p << " band " << b;
            for (int c = 0; c < perPage && p < 7; ++c)
                EXPECT_FALSE(
                    sameBand(pages[static_cast<std::size_t>(p)], b, pages[static_cast<std::size_t>(p) + 1], c, g))
                    << "page " << p << " band " << b << " is on the next page's band " << c;
        }
    }
    EXPECT_EQ(r.messages, (std::vector<std::string>{kDoneMessage, kFeedbackMessage}));
}

TEST_F(RunFixture, PageDatesAreThreeDaysApartAndTheDateIsSetBack) {
    const auto doc = dir.write("book.txt", numberedLines(40));
    host::HeadlessOptions options;
    SYSTEMTIME atEnd{};
    options.atEnd = [&](win32::Machine&, app::Form1&) { GetLocalTime(&atEnd); };
    const RunResult r = run(config(doc), options);
    ASSERT_EQ(r.status, 0);
    ASSERT_GE(r.pages.size(), 4u);
    const sys_days start = sys_days{2030y / January / 27};
    for (std::size_t n = 0; n < r.pages.size(); ++n)
        EXPECT_EQ(fileDate(r.pages[n]), start + days{3 * static_cast<int>(n)}) << "page " << n;
    EXPECT_EQ(sys_days(year{atEnd.wYear} / atEnd.wMonth / atEnd.wDay), start);
}

TEST_F(RunFixture, AOneScreenDocumentEndsAfterTheThirdPassWithOnePage) {
    const auto doc = dir.write("short.txt", "Одна строка.\nOne line.\n");
    host::HeadlessOptions options;
    std::vector<std::int32_t> written;
    options.onYield = [&](win32::Machine&, app::Form1& form) {
        if (written.empty() || written.back() != form.lastPageIndex()) written.push_back(form.lastPageIndex());
    };
    std::int32_t last = 0;
    options.atEnd = [&](win32::Machine&, app::Form1& form) { last = form.lastPageIndex(); };
    const RunResult r = run(config(doc), options);
    EXPECT_EQ(r.status, 0);
    // Pages 1, 2 and 3 come out alike; the end is seen at the third, and
    // the two copies go before the end message, while which the last page
    // is the first.
    EXPECT_EQ(written, (std::vector<std::int32_t>{0, 10000, 10001, 10002, 10000}));
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_FALSE(fs::exists(r.pages[0].parent_path() / "B10001.jpg"));
    EXPECT_FALSE(fs::exists(r.pages[0].parent_path() / "B10002.jpg"));
    EXPECT_EQ(last, 10000) << "the last page the run leaves";
    EXPECT_EQ(r.messages, (std::vector<std::string>{kDoneMessage, kFeedbackMessage}));
}

TEST_F(RunFixture, ASecondStartClickDuringARunIsIgnored) {
    const auto doc = dir.write("book.txt", numberedLines(100));
    const RunResult plain = run(config(doc));
    int yields = 0;
    host::HeadlessOptions options;
    options.onYield = [&](win32::Machine&, app::Form1& form) {
        if (++yields != 4) return;
        const POINT o = form.clientOrigin();
        SetCursorPos(o.x + form.Command7.left() + 5, o.y + form.Command7.top() + 5);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    };
    testing_support::TempDir other;
    auto c = config(doc);
    c.outDir = other.path();
    const RunResult clicked = run(c, options);
    EXPECT_EQ(clicked.status, 0);
    EXPECT_EQ(clicked.pages.size(), plain.pages.size());
    for (std::size_t i = 0; i < plain.pages.size() && i < clicked.pages.size(); ++i)
        EXPECT_EQ(fileBytes(plain.pages[i]), fileBytes(clicked.pages[i])) << i;
    EXPECT_EQ(clicked.messages, (std::vector<std::string>{kDoneMessage, kFeedbackMessage}));
}

TEST_F(RunFixture, ASecondStartWithTheProgramStillOpenMakesTheSameBook) {
    const auto doc = dir.write("book.txt", numberedLines(100));
    const auto c = config(doc);
    const fs::path media = c.outDir / "DCIM" / "100MEDIA";
    struct Book {
        std::vector<std::vector<std::uint8_t>> bytes;
        std::vector<sys_days> dates;
    };
    auto book = [&] {
        Book b;
        for (int n = 10000; fs::exists(media / ("B" + std::to_string(n) + ".jpg")); ++n) {
            b.bytes.push_back(fileBytes(media / ("B" + std::to_string(n) + ".jpg")));
            b.dates.push_back(fileDate(media / ("B" + std::to_string(n) + ".jpg")));
        }
        return b;
    };

    // One program, Start clicked twice, as a user does in the live window.
    win32::MachineScope scope;
    win32::Machine& machine = scope.machine();
    host::prepareMachine(machine, c);
    machine.clock().set(kStartTicks);
    std::vector<std::string> messages;
    machine.hooks().messageBox = [&](std::u16string_view caption, std::u16string_view text, UINT) {
        messages.push_back(host::messageLine(caption, text));
        return IDOK;
    };
    Book first, second;
    std::size_t notepads = 0;
    {
        app::Form1 form;
        try {
            form.Show();
            win32::pumpMessages(machine);
            const POINT o = form.clientOrigin();
            auto clickStart = [&] {
                SetCursorPos(o.x + form.Command7.left() + 5, o.y + form.Command7.top() + 5);
                mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
                mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
                win32::pumpMessages(machine);
            };
            clickStart();
            first = book();
            // Notepad is still pinned, scrolled to the end of the book.
            ASSERT_EQ(machine.programs().running().size(), 1u);
            clickStart();
            second = book();
            notepads = machine.programs().running().size();
            PostMessageW(form.hWnd(), WM_CLOSE, 0, 0);
            win32::pumpMessages(machine);
        } catch (const runtime::ProgramEnd&) {}
    }
    EXPECT_EQ(notepads, 1u) << "the second run goes on in the same Notepad";
    ASSERT_EQ(first.bytes.size(), 8u);
    ASSERT_EQ(second.bytes.size(), first.bytes.size());
    for (std::size_t i = 0; i < first.bytes.size(); ++i) {
        EXPECT_EQ(second.bytes[i], first.bytes[i]) << "page " << i;
        EXPECT_EQ(second.dates[i], first.dates[i]) << "page " << i;
    }
    EXPECT_EQ(messages, (std::vector<std::string>{kDoneMessage, kDoneMessage, kFeedbackMessage}));
}

TEST_F(RunFixture, ACloseDuringARunFinishesThePageSetsTheDateBackAndEnds) {
    const auto doc = dir.write("book.txt", numberedLines(100));
    int yields = 0;
    SYSTEMTIME atEnd{};
    bool unloaded = false;
    host::HeadlessOptions options;
    // Yields 5 and 6 belong to the third pass: its outline, then its Page Down.
    options.onYield = [&](win32::Machine&, app::Form1& form) {
        if (++yields == 5) PostMessageW(form.hWnd(), WM_CLOSE, 0, 0);
    };
    options.atEnd = [&](win32::Machine&, app::Form1& form) {
        GetLocalTime(&atEnd);
        unloaded = form.unloaded();
    };
    const RunResult r = run(config(doc), options);
    // Before the book's end: the front end's status for a run a close cut short.
    EXPECT_EQ(r.status, host::kStoppedByClose);
    EXPECT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(r.messages, std::vector<std::string>{kFeedbackMessage});
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(sys_days(year{atEnd.wYear} / atEnd.wMonth / atEnd.wDay), sys_days{2030y / January / 27});
}

TEST_F(RunFixture, TheRegionFollowsTheNotepadWindowWhenItMoves) {
    const auto doc = dir.write("book.txt", numberedLines(60));
    int yields = 0;
    app::CaptureEdges last{};
    host::HeadlessOptions options;
    options.onYield = [&](win32::Machine&, app::Form1&) {
        if (++yields == 3) {
            const HWND np = FindWindowA(nullptr, "text - \xe1\xeb\xee\xea\xed\xee\xf2");  // "text - блокнот" in 1251
            SetWindowPos(np, HWND_TOPMOST, 200, 300, 0, 0, SWP_NOSIZE);
        }
    };
    options.atEnd = [&](win32::Machine&, app::Form1& form) { last = form.CaptureRegion; };
    const RunResult r = run(config(doc), options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(last.left, 205);
    EXPECT_EQ(last.top, 350);
    EXPECT_EQ(last.right, 200 + 348 - 25);
    EXPECT_EQ(last.bottom, 300 + 298 - 5);
    // The same pages as without the move: the capture went with the window.
    testing_support::TempDir other;
    auto c = config(doc);
    c.outDir = other.path();
    const RunResult still = run(c);
    ASSERT_EQ(r.pages.size(), still.pages.size());
    for (std::size_t i = 1; i < r.pages.size(); ++i) EXPECT_EQ(fileBytes(r.pages[i]), fileBytes(still.pages[i])) << i;
}

TEST_F(RunFixture, EarlierFilesUpToTheLastPageAreReplacedAndHigherOnesStay) {
    const auto doc = dir.write("short.txt", "short\n");
    auto c = config(doc);
    const fs::path media = c.outDir / "DCIM" / "100MEDIA";
    fs::create_directories(media);
    for (const char* name : {"B10000.jpg", "B10001.jpg", "B10002.jpg", "B10003.jpg", "B11999.jpg"})
        dir.write(fs::relative(media / name, dir.path()).string(), "old");
    const RunResult r = run(c);
    EXPECT_EQ(r.status, 0);
    EXPECT_GT(fileBytes(media / "B10000.jpg").size(), 3u);
    // The run wrote its copies of the one page over these, then removed them.
    EXPECT_FALSE(fs::exists(media / "B10001.jpg"));
    EXPECT_FALSE(fs::exists(media / "B10002.jpg"));
    EXPECT_EQ(fileBytes(media / "B10003.jpg").size(), 3u);
    EXPECT_EQ(fileBytes(media / "B11999.jpg").size(), 3u);
}

TEST_F(RunFixture, APlainFileNamedDcimMakesTheFirstSaveARunTimeError) {
    const auto doc = dir.write("short.txt", "short\n");
    auto c = config(doc);
    dir.write("out/DCIM", "not a folder");
    const RunResult r = run(c);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.pages.empty());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "[Folivex] Run-time error '76': Path not found");
}

}  // namespace
}  // namespace app_tests
