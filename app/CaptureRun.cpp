// The capture run behind the Start button: one page file per screenful of
// the document shown in Notepad.
#include "app/Form1.h"
#include "app/PageBytes.h"
#include "app/PageConversion.h"
#include "app/Texts.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/MsgBox.h"
#include "platform/runtime/Picture.h"
#include "platform/runtime/Shell.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/user32.h"

namespace app {

namespace {

constexpr std::int32_t kFirstPage = 10000;
constexpr int kDateStep = 3;

std::string ansi(const std::u16string& s) { return win32::Machine::current()->codePage().toAnsi(s); }

// Equal lengths alone do not make two pages the same: two different pages
// can compress to files of one length. A page's own date is not the page.
bool samePage(const std::u16string& a, const std::u16string& b) {
    return pictureBytes(runtime::ReadAllBytes(a)) == pictureBytes(runtime::ReadAllBytes(b));
}

// At the end of the document the pages after the last new one repeat it
// (the view did not move for them): they go, so that no page file is a copy
// of the one before it. Gives the last page left.
std::int32_t removeRepeatedPages(std::int32_t lastPage, std::int32_t lastNewPage) {
    std::int32_t page = lastPage;
    while (page > lastNewPage && samePage(pagePath(page), pagePath(page - 1))) {
        runtime::Kill(pagePath(page));
        --page;
    }
    return page;
}

// Clears the flag however the run ends.
struct RunningFlag {
    bool& flag;
    explicit RunningFlag(bool& f) : flag(f) { flag = true; }
    ~RunningFlag() { flag = false; }
};

}  // namespace

std::u16string pagePath(std::int32_t pageIndex) {
    return runtime::App::current().path + u"\\DCIM\\100MEDIA" + u"\\B" + win32::utf8ToUtf16(std::to_string(pageIndex)) +
           u".jpg";
}

void Form1::Command7_Click() {
    // One run at a time: a second click while a run is going on is ignored.
    // The click made this window active, so the keyboard focus goes back to
    // Notepad, which the run's Page Down strokes are meant for.
    if (running_) {
        SetWindowPos(notepad_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return;
    }
    RunningFlag running(running_);
    closeRequested_ = false;
    lastPageIndex_ = 0;

    std::int32_t CurrentLength = 200;
    std::int32_t PreviousLength = 100;
    // A Notepad that an earlier run left open is used again rather than
    // joined by a second one that the title look-up could not tell apart.
    if (FindWindowA(nullptr, ansi(texts::kNotepadTitle).c_str()) == 0) runtime::Shell(texts::kNotepadCommand, 1);
    std::int32_t PageIndex = kFirstPage;
    runtime::Date PageDate = runtime::Today();
    const runtime::Date StartDate = runtime::Today();
    PageConverter converter;
    const HWND notepad = FindWindowA(nullptr, ansi(texts::kNotepadTitle).c_str());
    notepad_ = notepad;
    const RECT place = notepadPlacement();
    SetWindowPos(notepad, HWND_TOPMOST, place.left, place.top, place.right - place.left, place.bottom - place.top, 0);

    // Every run starts at the document's first line and makes the pages the
    // first run made: Notepad paints what the scroll and the activation left
    // to paint now, not over page 1's outline.
    const HWND edit = notepad != 0 ? FindWindowExA(notepad, 0, "Edit", nullptr) : 0;
    SendMessageA(edit, WM_VSCROLL, SB_TOP, 0);
    UpdateWindow(notepad);
    // Whether the Page Down after the page before moved the text; only when
    // it did not do the two pages show the same lines.
    bool movedBefore = true;
    // The first page made after the last Page Down that moved the text: the
    // pages after it show the same lines again.
    std::int32_t lastNewPage = kFirstPage;

    for (int PassNumber = 1; PassNumber <= texts::kMaxPasses; ++PassNumber) {
        GetWindowRect(notepad, &WindowRect);
        CaptureRegion.right = runtime::checkedInt16(static_cast<std::int64_t>(WindowRect.right) - 25);
        CaptureRegion.bottom = runtime::checkedInt16(static_cast<std::int64_t>(WindowRect.bottom) - 5);
        CaptureRegion.left = runtime::checkedInt16(static_cast<std::int64_t>(WindowRect.left) + 5);
        CaptureRegion.top = runtime::checkedInt16(static_cast<std::int64_t>(WindowRect.top) + 50);
        runtime::SetDate(PageDate);
        DrawRect(CaptureRegion.left, CaptureRegion.top, CaptureRegion.right, CaptureRegion.bottom);
        const std::int16_t width = runtime::checkedInt16(CaptureRegion.right - CaptureRegion.left + 1);
        const std::int16_t height = runtime::checkedInt16(CaptureRegion.bottom - CaptureRegion.top + 1);

        Picture2.Cls();
        const HWND desktop = GetDesktopWindow();
        const HDC screen = GetDC(desktop);
        BitBlt(Picture2.hDC(), 0, 0, width, height, screen, CaptureRegion.left, CaptureRegion.top, SRCCOPY);
        ReleaseDC(desktop, screen);

        runtime::SavePicture(Picture2.Image(), pagePath(PageIndex));
        lastPageIndex_ = PageIndex;
        converter.convert(*this, pagePath(PageIndex));

        const LRESULT topBefore = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
        keybd_event(VK_NEXT, 0, 0, 0);
        keybd_event(VK_NEXT, 0, KEYEVENTF_KEYUP, 0);
        runtime::DoEvents();
        const bool moved = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0) != topBefore;

        PageDate = runtime::DateAddDays(PageDate, kDateStep);
        if (PassNumber > 2) {
            CurrentLength = runtime::FileLen(pagePath(PageIndex));
            PreviousLength = runtime::FileLen(pagePath(PageIndex - 1));
        }
        if (closeRequested_) {
            // The window was closed during this page: finish here, date set back.
            runtime::SetDate(StartDate);
            return;
        }
        // The end of the document: Page Down no longer moves the text, and
        // this page repeats the one before. Blank screens and equal pages
        // within the document are not the end.
        if (!moved && !movedBefore && CurrentLength == PreviousLength &&
            samePage(pagePath(PageIndex), pagePath(PageIndex - 1))) {
            runtime::SetDate(StartDate);
            lastPageIndex_ = removeRepeatedPages(PageIndex, lastNewPage);
            runtime::MsgBox(texts::kDone);
            return;
        }
        if (moved) lastNewPage = PageIndex + 1;
        movedBefore = moved;
        PageIndex = runtime::checkedInt32(static_cast<std::int64_t>(PageIndex) + 1);
    }
    runtime::SetDate(StartDate);
}

}  // namespace app
