// Handles that name nothing usable make every call fail the way Windows
// fails, and leave the machine's live objects alone.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/ObjectTable.h"
#include "platform/win32/Screen.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user32.h"
#include "tests/win32/ColourWindow.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

using win32::ObjectKind;

// Runs a table of Win32 calls against a list of bad handles: made-up values, handles whose object
// has been released, and live handles of the wrong kind. The fixture builds the live and stale
// objects, candidates lists them, and the main test pairs them with the table's entries, skipping
// pairs where the handle would be valid. Afterwards it uses the live objects again to show that
// the refused calls did not disturb them. A second, smaller fixture covers a device context that
// is still held when its window is destroyed.
struct HandleCase {
    const char* name;
    // Kinds of object that are the right kind for the handle under test.
    std::set<ObjectKind> accepts;
    // 0 means something valid for this parameter (GetDC(0): the screen).
    bool zeroIsValid;
    // The Windows error code the call leaves, or 0 when not checked.
    DWORD lastError;
    // Calls the function with the handle; true when it reported failure.
    std::function<bool(std::uint32_t)> fails;
};

class HandleTest : public MachineTest {
protected:
    // The data file is written and closed first, because the later opens with OPEN_EXISTING and
    // the folder searches need it to be there.
    HandleTest() {
        path = ansi(u"C:\\Work\\data.bin");
        const HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
        DWORD written = 0;
        WriteFile(f, "abc", 3, &written, nullptr);
        CloseHandle(f);

        liveDest = CreateCompatibleDC(0);
        destBitmap = CreateBitmap(4, 4, 1, 32, nullptr);
        // The memory DC gets a 4 by 4 bitmap of its own, so the drawing cases have real pixels as
        // their valid end. liveBitmap stays unselected and serves as a handle under test.
        SelectObject(liveDest, destBitmap);
        liveBitmap = CreateBitmap(4, 4, 1, 32, nullptr);
        liveBrush = CreateSolidBrush(RGB(1, 2, 3));
        liveWindowHandle = liveWindow.open(u"live", RECT{0, 0, 50, 50});
        liveFile = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
        WIN32_FIND_DATAA fd{};
        liveFind = FindFirstFileA(ansi(u"C:\\Work\\*").c_str(), &fd);

        // From here on every object is released soon after it is made, and only its handle value
        // is kept. Nothing created later in the constructor stays alive, so these values name no
        // live object when the test begins.
        staleDC = CreateCompatibleDC(0);
        DeleteDC(staleDC);
        staleScreenDC = GetDC(0);
        ReleaseDC(0, staleScreenDC);
        staleBitmap = CreateBitmap(2, 2, 1, 32, nullptr);
        DeleteObject(staleBitmap);
        staleBrush = CreateSolidBrush(RGB(9, 9, 9));
        DeleteObject(staleBrush);
        ColourWindow gone(RGB(0, 0, 0));
        staleWindow = gone.open(u"gone", RECT{0, 0, 10, 10});
        // Destroyed explicitly while its ColourWindow still exists, so the stale handle does not
        // depend on what happens when that local goes out of scope.
        DestroyWindow(staleWindow);
        staleFile = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
        CloseHandle(staleFile);
        staleFind = FindFirstFileA(ansi(u"C:\\Work\\*").c_str(), &fd);
        FindClose(staleFind);
    }

    // One handle value to try, with the text that names it in a failure trace.
    struct Candidate {
        std::string what;
        std::uint32_t handle;
        // The kind of the live object behind it; none for stale or made-up values.
        bool live;
        // Counts only when live is true. For zero and the made-up values the entry is just a
        // filler, since the test looks at live first.
        ObjectKind kind;
    };

    // Built from the fields on each call. All bits set is also the value of INVALID_HANDLE_VALUE,
    // so a caller that forgets to check a failed open would pass exactly this.
    std::vector<Candidate> candidates() const {
        return {
            {"zero", 0, false, ObjectKind::Window},
            {"never issued", 0x7FFF0001u, false, ObjectKind::Window},
            {"all bits set", 0xFFFFFFFFu, false, ObjectKind::Window},
            {"deleted memory DC", staleDC, false, ObjectKind::DeviceContext},
            {"released screen DC", staleScreenDC, false, ObjectKind::DeviceContext},
            {"deleted bitmap", staleBitmap, false, ObjectKind::Bitmap},
            {"deleted brush", staleBrush, false, ObjectKind::Brush},
            {"destroyed window", staleWindow, false, ObjectKind::Window},
            {"closed file", staleFile, false, ObjectKind::File},
            {"closed search", staleFind, false, ObjectKind::Find},
            {"live memory DC", liveDest, true, ObjectKind::DeviceContext},
            {"live bitmap", liveBitmap, true, ObjectKind::Bitmap},
            {"live brush", liveBrush, true, ObjectKind::Brush},
            {"live window", liveWindowHandle, true, ObjectKind::Window},
            {"live file", liveFile, true, ObjectKind::File},
            {"live search", liveFind, true, ObjectKind::Find},
        };
    }

    std::string path;
    // A member rather than a local of the constructor, so it lives as long as the test that uses
    // its window.
    ColourWindow liveWindow{RGB(10, 20, 30)};
    HDC liveDest = 0;
    HBITMAP destBitmap = 0;
    HBITMAP liveBitmap = 0;
    HBRUSH liveBrush = 0;
    HWND liveWindowHandle = 0;
    HANDLE liveFile = 0;
    HANDLE liveFind = 0;
    HDC staleDC = 0;
    HDC staleScreenDC = 0;
    HBITMAP staleBitmap = 0;
    HBRUSH staleBrush = 0;
    HWND staleWindow = 0;
    HANDLE staleFile = 0;
    HANDLE staleFind = 0;
};

TEST_F(HandleTest, EveryCallFailsCleanlyOnABadHandle) {
    const std::set<ObjectKind> dc{ObjectKind::DeviceContext};
    const std::set<ObjectKind> bitmap{ObjectKind::Bitmap};
    // SelectObject and DeleteObject take several kinds, so live bitmaps and brushes are both left
    // out of their cases. No candidate is a font.
    const std::set<ObjectKind> gdiObject{ObjectKind::Bitmap, ObjectKind::Brush, ObjectKind::Font};
    const std::set<ObjectKind> window{ObjectKind::Window};
    const std::set<ObjectKind> file{ObjectKind::File};
    const std::set<ObjectKind> find{ObjectKind::Find};
    // Both names stand for the same DC, the valid end of a call whose other argument is under
    // test. The lambdas copy the handle, while those that need liveBrush capture the fixture.
    const HDC dest = liveDest;
    const HDC src = liveDest;

    const HandleCase cases[] = {
        {"GetDC", window, true, 0, [](std::uint32_t h) { return GetDC(h) == 0; }},
        {"ReleaseDC", dc, false, 0, [](std::uint32_t h) { return ReleaseDC(0, h) == 0; }},
        {"SetWindowPos", window, false, 0,
         [](std::uint32_t h) { return SetWindowPos(h, HWND_TOPMOST, 10, 10, 348, 298, 0) == FALSE; }},
        {"GetWindowRect", window, false, 0,
         [](std::uint32_t h) {
             // Recognisable values, so the check also proves that a failed call leaves the
             // caller's rectangle as it was.
             RECT r{1, 2, 3, 4};
             return GetWindowRect(h, &r) == FALSE && r.left == 1 && r.bottom == 4;
         }},
        {"IsWindow", window, false, 0, [](std::uint32_t h) { return IsWindow(h) == FALSE; }},
        {"GetWindowTextA", window, false, 0,
         [](std::uint32_t h) {
             char text[16] = "unchanged";
             return GetWindowTextA(h, text, sizeof text) == 0;
         }},
        {"PostMessageW", window, false, 0, [](std::uint32_t h) { return PostMessageW(h, WM_CLOSE, 0, 0) == FALSE; }},
        {"SendMessageW", window, false, ERROR_INVALID_WINDOW_HANDLE,
         [](std::uint32_t h) { return SendMessageW(h, EM_GETFIRSTVISIBLELINE, 0, 0) == 0; }},
        {"FindWindowExA's parent", window, true, ERROR_INVALID_WINDOW_HANDLE,
         [](std::uint32_t h) { return FindWindowExA(h, 0, nullptr, nullptr) == 0; }},
        {"CreateCompatibleDC", dc, true, 0, [](std::uint32_t h) { return CreateCompatibleDC(h) == 0; }},
        {"DeleteDC", dc, false, 0, [](std::uint32_t h) { return DeleteDC(h) == FALSE; }},
        {"SelectObject's DC", dc, false, 0, [this](std::uint32_t h) { return SelectObject(h, liveBrush) == 0; }},
        {"SelectObject's object", gdiObject, false, 0, [dest](std::uint32_t h) { return SelectObject(dest, h) == 0; }},
        {"DeleteObject", gdiObject, false, 0, [](std::uint32_t h) { return DeleteObject(h) == FALSE; }},
        {"GetObjectA", bitmap, false, 0,
         [](std::uint32_t h) {
             // Zeroed first, so a width other than 0 would mean the failed call had written into
             // it.
             BITMAP bm{};
             return GetObjectA(h, sizeof bm, &bm) == 0 && bm.bmWidth == 0;
         }},
        {"CreateCompatibleBitmap", dc, false, 0, [](std::uint32_t h) { return CreateCompatibleBitmap(h, 4, 4) == 0; }},
        {"CreateDIBSection", dc, true, 0,
         [](std::uint32_t h) {
             BITMAPINFO bi{};
             bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
             // Starts out non-null, so a null afterwards shows that the failing call itself
             // cleared the pointer.
             void* bits = &bi;
             return CreateDIBSection(h, &bi, DIB_RGB_COLORS, &bits, 0, 0) == 0 && bits == nullptr;
         }},
        {"GetDIBits", bitmap, false, 0,
         [dest](std::uint32_t h) {
             BITMAPINFO bi{};
             // With no pixel buffer the call is only a query for the bitmap's format, which needs
             // nothing but the header size.
             bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
             return GetDIBits(dest, h, 0, 4, nullptr, &bi, DIB_RGB_COLORS) == 0;
         }},
        {"SetDIBits", bitmap, false, 0,
         [dest](std::uint32_t h) {
             BITMAPINFO bi{};
             bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
             // Four rows of four 24-bit pixels take 12 bytes each, 48 in all, so the buffer is
             // large enough and the handle is the only thing wrong.
             std::uint8_t bits[64] = {};
             return SetDIBits(dest, h, 0, 4, bits, &bi, DIB_RGB_COLORS) == 0;
         }},
        {"BitBlt's destination", dc, false, 0,
         [src](std::uint32_t h) { return BitBlt(h, 0, 0, 4, 4, src, 0, 0, SRCCOPY) == FALSE; }},
        {"BitBlt's source", dc, false, 0,
         [dest](std::uint32_t h) { return BitBlt(dest, 0, 0, 4, 4, h, 0, 0, SRCCOPY) == FALSE; }},
        {"SetPixel", dc, false, 0, [](std::uint32_t h) { return SetPixel(h, 1, 1, RGB(1, 2, 3)) == CLR_INVALID; }},
        {"GetPixel", dc, false, 0, [](std::uint32_t h) { return GetPixel(h, 1, 1) == CLR_INVALID; }},
        {"FillRect's DC", dc, false, 0,
         [this](std::uint32_t h) {
             const RECT r{0, 0, 2, 2};
             return FillRect(h, &r, liveBrush) == 0;
         }},
        {"SetTextColor", dc, false, 0, [](std::uint32_t h) { return SetTextColor(h, 0) == CLR_INVALID; }},
        {"SetBkColor", dc, false, 0, [](std::uint32_t h) { return SetBkColor(h, 0) == CLR_INVALID; }},
        {"SetBkMode", dc, false, 0, [](std::uint32_t h) { return SetBkMode(h, TRANSPARENT) == 0; }},
        {"SetClipboardData", bitmap, false, 0,
         [](std::uint32_t h) {
             // The clipboard has to be open, or SetClipboardData would fail for that reason and
             // the case would prove nothing about the handle. The result is kept in a variable so
             // that the clipboard is closed again either way.
             OpenClipboard(0);
             const bool failed = SetClipboardData(CF_BITMAP, h) == 0;
             CloseClipboard();
             return failed;
         }},
        {"ReadFile", file, false, ERROR_INVALID_HANDLE,
         [](std::uint32_t h) {
             char buf[4];
             // Starts at 99 so that a count of 0 shows the failing call reset it. The WriteFile
             // case does the same.
             DWORD read = 99;
             return ReadFile(h, buf, sizeof buf, &read, nullptr) == FALSE && read == 0;
         }},
        {"WriteFile", file, false, ERROR_INVALID_HANDLE,
         [](std::uint32_t h) {
             DWORD written = 99;
             return WriteFile(h, "x", 1, &written, nullptr) == FALSE && written == 0;
         }},
        {"SetFilePointer", file, false, ERROR_INVALID_HANDLE,
         [](std::uint32_t h) { return SetFilePointer(h, 0, nullptr, FILE_BEGIN) == 0xFFFFFFFFu; }},
        {"GetFileSize", file, false, ERROR_INVALID_HANDLE,
         [](std::uint32_t h) { return GetFileSize(h, nullptr) == 0xFFFFFFFFu; }},
        {"GetFileTime", file, false, ERROR_INVALID_HANDLE,
         [](std::uint32_t h) {
             FILETIME t{};
             return GetFileTime(h, &t, &t, &t) == FALSE;
         }},
        {"SetFileTime", file, false, ERROR_INVALID_HANDLE,
         [](std::uint32_t h) {
             const FILETIME t{1, 1};
             return SetFileTime(h, &t, &t, &t) == FALSE;
         }},
        {"CloseHandle", file, false, ERROR_INVALID_HANDLE, [](std::uint32_t h) { return CloseHandle(h) == FALSE; }},
        {"_lclose", file, false, ERROR_INVALID_HANDLE,
         [](std::uint32_t h) { return _lclose(static_cast<HFILE>(h)) == HFILE_ERROR; }},
        {"FindNextFileA", find, false, ERROR_INVALID_HANDLE,
         [](std::uint32_t h) {
             WIN32_FIND_DATAA d{};
             return FindNextFileA(h, &d) == FALSE;
         }},
        {"FindClose", find, false, ERROR_INVALID_HANDLE, [](std::uint32_t h) { return FindClose(h) == FALSE; }},
        // Module handles come from the module table, so no object's handle is one.
        {"GetProcAddress",
         {},
         false,
         0,
         [](std::uint32_t h) { return GetProcAddress(h, "folivexTestModuleAnswer") == nullptr; }},
        {"FreeLibrary", {}, false, 0, [](std::uint32_t h) { return FreeLibrary(h) == FALSE; }},
    };

    // Taken after the fixture is built, so it includes liveDest. A GetDC or CreateCompatibleDC
    // that wrongly succeeded would raise the count, and a wrong DeleteDC would lower it.
    const std::size_t dcsBefore = machine.objects().count(ObjectKind::DeviceContext);
    for (const HandleCase& c : cases) {
        for (const Candidate& h : candidates()) {
            // For GetDC, zero and the live window are skipped, which leaves 14 of the 16
            // candidates. GetProcAddress accepts no kind and does not take zero, so it meets all
            // 16.
            if (h.handle == 0 && c.zeroIsValid) continue;
            if (h.live && c.accepts.count(h.kind) != 0) continue;
            SCOPED_TRACE(std::string(c.name) + " with " + h.what);
            // Cleared for each pair, so that a code left by an earlier call cannot pass for this
            // one's.
            SetLastError(0);
            EXPECT_TRUE(c.fails(h.handle));
            if (c.lastError != 0) {
                EXPECT_EQ(GetLastError(), c.lastError);
            }
        }
    }

    // Nothing live was harmed by being passed where it did not belong.
    EXPECT_EQ(machine.objects().count(ObjectKind::DeviceContext), dcsBefore);
    EXPECT_TRUE(IsWindow(liveWindowHandle));
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(liveBitmap, 24, &bm), 24);
    // The bitmap under liveDest was never drawn on successfully, so its corner is still black.
    EXPECT_EQ(GetPixel(liveDest, 0, 0), RGB(0, 0, 0));
    char buf[4] = {};
    DWORD read = 0;
    // Getting all three bytes also shows that no refused call moved the file position from the
    // start.
    EXPECT_TRUE(ReadFile(liveFile, buf, 3, &read, nullptr));
    EXPECT_EQ(std::string(buf, read), "abc");
    WIN32_FIND_DATAA fd{};
    FindNextFileA(liveFind, &fd);  // may or may not find more; the handle must still be known
    // The live search and file are closed last, and successful closes show that both handles were
    // still known.
    EXPECT_TRUE(FindClose(liveFind));
    EXPECT_TRUE(CloseHandle(liveFile));
}

// Has no objects of its own, unlike HandleTest with its liveDest, so the last test can expect the
// DC count to end at zero.
class WindowDcTest : public MachineTest {};

TEST_F(WindowDcTest, ADCOutlivingItsWindowDrawsNothing) {
    ColourWindow w(RGB(200, 0, 0));
    const HWND h = w.open(u"short-lived", RECT{100, 100, 200, 200});
    const HDC dc = GetDC(h);
    ASSERT_NE(dc, 0u);
    // SetPixel returns the colour it set, which proves that the DC worked while its window
    // existed.
    EXPECT_EQ(SetPixel(dc, 5, 5, RGB(0, 255, 0)), RGB(0, 255, 0));

    ASSERT_TRUE(DestroyWindow(h));
    // The window's picture is gone with it: nothing may be drawn into it.
    EXPECT_EQ(SetPixel(dc, 5, 5, RGB(0, 0, 255)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 5, 5), CLR_INVALID);
    // WHITENESS needs no source, so the zero source handle is fine and the failure comes from the
    // destination. The copy below tries the same DC as the source.
    EXPECT_FALSE(BitBlt(dc, 0, 0, 10, 10, 0, 0, 0, WHITENESS));
    const HDC mem = CreateCompatibleDC(0);
    EXPECT_FALSE(BitBlt(mem, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    DeleteDC(mem);
    // Pixel (5, 5) of a window placed at (100, 100) is screen pixel (105, 105), where the desktop
    // must show again.
    EXPECT_EQ(win32::screenOf(machine).pixel(105, 105), win32::kDesktopColour);
    // The DC outlives the window and still has to be given back. Together with the deleted memory
    // DC, that brings the count to zero.
    EXPECT_EQ(ReleaseDC(h, dc), 1);
    EXPECT_EQ(machine.objects().count(ObjectKind::DeviceContext), 0u);
}

}  // namespace
}  // namespace win32test
