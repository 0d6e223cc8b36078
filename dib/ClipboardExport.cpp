// Clipboard export: the picture goes to the clipboard as a bitmap in the
// screen's format, painted there through GDI.
#include "dib/cDIBSection.h"
#include "platform/runtime/MsgBox.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"

namespace dib {

namespace {

constexpr char16_t kNoDibForm[] = u"I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!";

// The device contexts of one call, given back in reverse order however the
// call ends: the temporary DC first, then the screen DC.
struct ScreenDC {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    ScreenDC() = default;
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    ~ScreenDC() {
        if (dc != 0) ReleaseDC(desktop, dc);
    }
};

struct TemporaryDC {
    HDC dc;
    explicit TemporaryDC(HDC screen) : dc(CreateCompatibleDC(screen)) {}
    TemporaryDC(const TemporaryDC&) = delete;
    TemporaryDC& operator=(const TemporaryDC&) = delete;
    ~TemporaryDC() {
        if (dc != 0) DeleteDC(dc);
    }
};

// Hands the bitmap to the clipboard; true when the clipboard took it.
bool handOver(HBITMAP bitmap) {
    if (!OpenClipboard(0)) return false;
    EmptyClipboard();
    const bool taken = SetClipboardData(CF_BITMAP, bitmap) != 0;
    CloseClipboard();
    return taken;
}

}  // namespace

runtime::Boolean cDIBSection::CopyToClipboard(runtime::Boolean bAsDIB) {
    const ScreenDC screen;
    if (screen.dc == 0) return runtime::False;
    const TemporaryDC temporary(screen.dc);
    if (temporary.dc == 0) return runtime::False;

    if (bAsDIB != runtime::False) {
        runtime::MsgBox(kNoDibForm, runtime::kMsgBoxOkOnly);
        return runtime::False;
    }

    // An Empty buffer still has its header's size; the paint then copies from DC 0.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, Width(), Height());
    if (bitmap == 0) return runtime::False;
    const HGDIOBJ previous = SelectObject(temporary.dc, bitmap);
    PaintPicture(temporary.dc, 0, 0, -1, -1, 0, 0, SRCCOPY);
    SelectObject(temporary.dc, previous);

    if (handOver(bitmap)) return runtime::True;
    // Not taken: the bitmap is still ours.
    DeleteObject(bitmap);
    return runtime::False;
}

}  // namespace dib
