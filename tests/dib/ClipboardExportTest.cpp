// Clipboard export: the bitmap that reaches the clipboard, the refused DIB
// form, and every way a call can fail, each leaving no DC and no bitmap of
// its own behind.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/MsgBox.h"
#include "platform/win32/FaultInjection.h"
#include "platform/win32/Hooks.h"
#include "platform/win32/gdi/GdiObjects.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user/Clipboard.h"
#include "platform/win32/user32.h"
#include "tests/dib/DibTestSupport.h"

namespace dibtest {
namespace {

using dib::cDIBSection;

// The message is compared character for character, so its wording and punctuation are part of what
// the test fixes.
constexpr char16_t kNoDibForm[] = u"I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!";

struct Shown {
    std::u16string text;
    UINT style;
};

// The fixture takes over the machine's message box: each message is recorded in order and answered
// with IDOK, so no call waits for a user. It also gives short access to the clipboard and to the
// planned failures, through which a test can make a single system call fail.
class ClipboardExportTest : public DibTest {
public:
    ClipboardExportTest() {
        machine().hooks().messageBox = [this](std::u16string_view, std::u16string_view text, UINT style) {
            shown.push_back(Shown{std::u16string(text), style});
            return IDOK;
        };
    }

    win32::Clipboard& clipboard() { return machine().clipboard(); }
    // The failure counters are used up by the calls they make fail: a value of 1 fails the next
    // such call and is then back at 0.
    win32::FaultInjection& faults() { return machine().faults(); }

protected:
    // Someone else's bitmap on the clipboard before the call.
    HBITMAP putEarlierBitmap() {
        // The screen DC is needed only to choose the bitmap's format and is released at once, so
        // the counts taken later do not include it.
        const HDC screen = GetDC(0);
        const HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 3);
        ReleaseDC(0, screen);
        EXPECT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        // From here on the clipboard owns the bitmap. The test keeps the handle only to ask
        // whether the bitmap still exists and must not delete it.
        EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
        CloseClipboard();
        return bitmap;
    }

    // The clipboard must be closed when this is called, as it is opened here. The handle returned
    // still belongs to the clipboard, so callers read from it but do not delete it.
    HBITMAP clipboardBitmap() {
        EXPECT_TRUE(OpenClipboard(0));
        const HBITMAP bitmap = GetClipboardData(CF_BITMAP);
        CloseClipboard();
        return bitmap;
    }

    std::vector<Shown> shown;
};

// The bitmap's pixels in the buffer's layout.
std::vector<std::uint8_t> bitmapBytes(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height asks for the bottom row first, the same order as the buffer's memory, so
    // the two can be compared row by row.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Adding 3 and clearing the two lowest bits rounds up to a multiple of four: 320 pixels give
    // 963, then 960.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> bytes(stride * static_cast<std::size_t>(height));
    const HDC screen = GetDC(0);
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bytes.data(), &info, DIB_RGB_COLORS), height);
    ReleaseDC(0, screen);
    return bytes;
}

TEST_F(ClipboardExportTest, BitmapFormReplacesTheContentsWithOneScreenBitmapOfThePicture) {
    cDIBSection dib;
    dib.CreateFromPicture(makePicture(320, 240, 3));
    // CreateFromPicture's result is not looked at, so this makes sure there is an image to copy.
    ASSERT_NE(dib.hDib(), 0u);
    const HBITMAP earlier = putEarlierBitmap();
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();

    EXPECT_EQ(dib.CopyToClipboard(runtime::False), runtime::True);

    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(clipboard().open);
    EXPECT_FALSE(exists(earlier)) << "the earlier contents were not emptied";
    ASSERT_EQ(clipboard().data.size(), 1u);
    const HBITMAP copy = clipboardBitmap();
    ASSERT_NE(copy, 0u);
    // The clipboard must get a bitmap of its own; with the buffer's section there, the buffer and
    // the clipboard would both own the same object.
    EXPECT_NE(copy, dib.hDib());
    const auto* object = machine().objects().get<win32::Bitmap>(copy);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->dibSection);
    // A bitmap has to be out of every DC before it is given to the clipboard.
    EXPECT_EQ(object->selectedInto, 0u);
    BITMAP description{};
    ASSERT_NE(GetObjectA(copy, static_cast<int>(sizeof description), &description), 0);
    EXPECT_EQ(description.bmWidth, 320);
    EXPECT_EQ(description.bmHeight, 240);
    EXPECT_EQ(description.bmBitsPixel, 32);  // the screen's format

    const std::vector<std::uint8_t> got = bitmapBytes(copy, 320, 240);
    // The 32-bit copy was read back as 24-bit rows, so it can be compared with the buffer
    // directly; 960 is the stride for 320 pixels.
    const std::uint8_t* want = dib.DIBSectionBitsPtr();
    for (int row = 0; row < 240; ++row)
        ASSERT_EQ(std::memcmp(got.data() + row * 960, want + row * 960, 960), 0) << "memory row " << row;
    // And through a DC, as a program pasting it would see it.
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ previous = SelectObject(dc, copy);
    // Opposite corners would show a picture that is upside down or mirrored. The third point is
    // compared with the source pattern itself, not with the buffer, so an error shared by buffer
    // and copy would show too.
    EXPECT_EQ(fromColorref(GetPixel(dc, 0, 0)), bufferPixel(dib, 0, 0));
    EXPECT_EQ(fromColorref(GetPixel(dc, 319, 239)), bufferPixel(dib, 319, 239));
    EXPECT_EQ(fromColorref(GetPixel(dc, 200, 17)), patternPixel(200, 17, 3));
    SelectObject(dc, previous);
    DeleteDC(dc);

    // One bitmap left the table with the emptying and one came in; no DC stayed.
    EXPECT_EQ(dcCount(), dcs);
    EXPECT_EQ(bitmapCount(), bitmaps);
}

TEST_F(ClipboardExportTest, DibFormIsRefusedWithAMessageAndTheClipboardIsNotTouched) {
    cDIBSection dib;
    ASSERT_EQ(dib.Create(32, 16), runtime::True);
    const HBITMAP earlier = putEarlierBitmap();
    const std::size_t dcs = dcCount();
    const std::size_t bitmaps = bitmapCount();

    struct Call {
        const char* name;
        std::function<runtime::Boolean()> run;
    };
    // Leaving out the argument means the DIB form, and so does any value other than False, such as
    // 1.
    const Call calls[] = {
        {"no argument", [&] { return dib.CopyToClipboard(); }},
        {"True", [&] { return dib.CopyToClipboard(runtime::True); }},
        {"any other non-zero value", [&] { return dib.CopyToClipboard(static_cast<runtime::Boolean>(1)); }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        shown.clear();
        clipboard().refuseOpen = false;
        EXPECT_EQ(call.run(), runtime::False);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, kNoDibForm);
        EXPECT_EQ(shown[0].style, static_cast<UINT>(runtime::kMsgBoxOkOnly));
        EXPECT_TRUE(exists(earlier));
        // The same handle is still the only entry, so the clipboard was neither emptied nor filled
        // again.
        EXPECT_EQ(clipboard().data, (std::map<UINT, HANDLE>{{CF_BITMAP, earlier}}));
        EXPECT_FALSE(clipboard().open);
        EXPECT_EQ(dcCount(), dcs);
        EXPECT_EQ(bitmapCount(), bitmaps);
    }
}

TEST_F(ClipboardExportTest, EveryFailureGivesFalseAndLeavesNoObjectBehind) {
    struct Case {
        const char* name;
        runtime::Boolean asDib;
        std::function<void(ClipboardExportTest&, cDIBSection&)> arrange;
        bool emptied;       // the clipboard was opened and emptied before the failure
        bool openedByTest;  // the test holds the clipboard open itself
    };
    const Case cases[] = {
        {"no screen DC", runtime::False, [](ClipboardExportTest& t, cDIBSection&) { t.faults().failGetDC = 1; }, false,
         false},
        {"no screen DC, DIB form: no message either", runtime::True,
         [](ClipboardExportTest& t, cDIBSection&) { t.faults().failGetDC = 1; }, false, false},
        {"no temporary DC", runtime::False,
         [](ClipboardExportTest& t, cDIBSection&) { t.faults().failCreateCompatibleDC = 1; }, false, false},
        {"no temporary DC, DIB form: no message either", runtime::True,
         [](ClipboardExportTest& t, cDIBSection&) { t.faults().failCreateCompatibleDC = 1; }, false, false},
        {"no bitmap: the buffer's header records a negative width", runtime::False,
         [](ClipboardExportTest&, cDIBSection& dib) { ASSERT_EQ(dib.Create(-4, 3), runtime::False); }, false, false},
        {"the clipboard does not open", runtime::False,
         [](ClipboardExportTest& t, cDIBSection&) { t.clipboard().refuseOpen = true; }, false, false},
        {"the clipboard is open elsewhere", runtime::False,
         [](ClipboardExportTest&, cDIBSection&) { ASSERT_TRUE(OpenClipboard(0)); }, false, true},
        {"SetClipboardData gives 0", runtime::False,
         [](ClipboardExportTest& t, cDIBSection&) { t.clipboard().refuseData = true; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cDIBSection dib;
        ASSERT_EQ(dib.Create(40, 30), runtime::True);
        const HBITMAP earlier = putEarlierBitmap();
        // The order matters. The earlier bitmap needs a screen DC and a clipboard that opens, so a
        // failure planned before it would be used up there. The counts come after, because the
        // case with the negative width releases the buffer's image while it is being arranged.
        c.arrange(*this, dib);
        const std::size_t dcs = dcCount();
        const std::size_t bitmaps = bitmapCount();
        shown.clear();

        EXPECT_EQ(dib.CopyToClipboard(c.asDib), runtime::False);

        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(dcCount(), dcs) << "a device context was left behind";
        // When the data is refused, the clipboard has already been emptied, so the earlier bitmap
        // is gone and the count is one lower. The copy was not accepted by the clipboard either,
        // so it stays the caller's and must be deleted by the call.
        EXPECT_EQ(bitmapCount(), bitmaps - (c.emptied ? 1 : 0)) << "a bitmap was left behind";
        EXPECT_EQ(exists(earlier), !c.emptied);
        EXPECT_EQ(clipboard().data.empty(), c.emptied);
        // Both counters are back at 0 only if the export really made the call that was meant to
        // fail.
        EXPECT_EQ(faults().failGetDC + faults().failCreateCompatibleDC, 0) << "a planned failure was not reached";

        // The call leaves the clipboard closed, or as the test holds it.
        EXPECT_EQ(clipboard().open, c.openedByTest);
        if (c.openedByTest) CloseClipboard();
        // The machine serves all the cases, so its switches are put back and the clipboard is
        // emptied; otherwise one case would decide the outcome of the next.
        clipboard().refuseOpen = false;
        clipboard().refuseData = false;
        if (OpenClipboard(0)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
}

TEST_F(ClipboardExportTest, WithoutAScreenDcNoOtherCallIsMade) {
    cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    faults().failGetDC = 1;
    faults().failCreateCompatibleDC = 1;  // would be used up by a call for the temporary DC
    EXPECT_EQ(dib.CopyToClipboard(runtime::False), runtime::False);
    // The counter is still 1, so no temporary DC was asked for after the screen DC had failed.
    EXPECT_EQ(faults().failCreateCompatibleDC, 1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ClipboardExportTest, EmptyBufferPutsABitmapOfItsRecordedSize) {
    cDIBSection dib;
    ASSERT_EQ(dib.Create(320, 240), runtime::True);
    // The image is gone but the header keeps 320 × 240, and the export takes the size of its
    // bitmap from there. It succeeds without a source image; the test checks the size and makes no
    // claim about the pixels.
    dib.ClearUp();
    // Counted after ClearUp, so the buffer's own DC is no longer among them.
    const std::size_t dcs = dcCount();
    EXPECT_EQ(dib.CopyToClipboard(runtime::False), runtime::True);
    BITMAP description{};
    ASSERT_NE(GetObjectA(clipboardBitmap(), static_cast<int>(sizeof description), &description), 0);
    EXPECT_EQ(description.bmWidth, 320);
    EXPECT_EQ(description.bmHeight, 240);
    EXPECT_EQ(dcCount(), dcs);
}

}  // namespace
}  // namespace dibtest
