// Text cut to a rectangle: ExtTextOutW with ETO_CLIPPED draws what TextOutW
// draws inside the rectangle and nothing outside it; ETO_OPAQUE fills the
// rectangle with the background colour first; what it cannot do it refuses.
#include <string>
#include <vector>

#include "platform/win32/gdi32.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

// Text is drawn on off-screen bitmaps and compared pixel by pixel, either with a reference drawn
// by TextOutW or with plain expected colours. Each TextCanvas owns its DC, bitmap and font and
// starts as blank paper, so canvases can be compared directly. Pixels are listed row by row, which
// puts x, y at index y * kWidth + x.
constexpr int kWidth = 90, kHeight = 30;
constexpr COLORREF kPaper = RGB(255, 255, 255);
// The marks over the first letter and the tail of the q spread the ink above and below the small
// letters.
const std::u16string kText = u"Ёж, quick";

// A memory DC on a white 32-bit bitmap with a 14-pixel DejaVu Sans.
class TextCanvas {
public:
    TextCanvas() {
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        oldBitmap_ = SelectObject(dc_, bitmap_);
        LOGFONTW lf{};
        // A negative height asks for the size of the characters themselves; a positive one would
        // mean the whole cell.
        lf.lfHeight = -14;
        const std::u16string face = u"DejaVu Sans";
        // copy writes no terminator; the zeroed structure supplies it.
        face.copy(lf.lfFaceName, face.size());
        font_ = CreateFontIndirectW(&lf);
        oldFont_ = SelectObject(dc_, font_);
        const RECT all{0, 0, kWidth, kHeight};
        const HBRUSH white = CreateSolidBrush(kPaper);
        FillRect(dc_, &all, white);
        DeleteObject(white);
        // A DC starts in OPAQUE mode, in which drawing text also paints its background.
        SetBkMode(dc_, TRANSPARENT);
    }
    ~TextCanvas() {
        // The old objects go back in before the font and bitmap are deleted, and the DC goes last
        // because the selections need it.
        SelectObject(dc_, oldFont_);
        SelectObject(dc_, oldBitmap_);
        DeleteObject(font_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would delete the same handles a second time.
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    HDC dc() const { return dc_; }
    std::vector<COLORREF> pixels() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) out.push_back(GetPixel(dc_, x, y));
        return out;
    }

private:
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HFONT font_ = 0;
    HGDIOBJ oldBitmap_ = 0, oldFont_ = 0;
};

// Left and top belong to the rectangle, right and bottom do not, so one with equal left and right
// holds no pixel.
bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

class ExtTextOutTest : public MachineTest {};

TEST_F(ExtTextOutTest, ClippedTextIsTheWholeTextInsideTheRectangleAndPaperOutside) {
    TextCanvas whole;
    ASSERT_TRUE(TextOutW(whole.dc(), 3, 4, kText.c_str(), static_cast<int>(kText.size())));
    const std::vector<COLORREF> drawn = whole.pixels();
    // Without ink the reference would be blank, and a clipped call that drew nothing would pass
    // every case below.
    ASSERT_NE(drawn, TextCanvas().pixels()) << "the text must leave ink";

    struct Case {
        const char* name;
        RECT clip;
    };
    const Case cases[] = {
        {"the whole bitmap", RECT{0, 0, kWidth, kHeight}},
        {"beyond the bitmap", RECT{-10, -10, kWidth + 10, kHeight + 10}},
        {"the left part", RECT{0, 0, 20, kHeight}},
        {"a band of rows through the letters", RECT{0, 9, kWidth, 14}},
        {"a box inside a letter", RECT{5, 6, 9, 12}},
        {"nothing", RECT{30, 10, 30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextCanvas cut;
        ASSERT_TRUE(
            ExtTextOutW(cut.dc(), 3, 4, ETO_CLIPPED, &c.clip, kText.c_str(), static_cast<UINT>(kText.size()), nullptr));
        const std::vector<COLORREF> got = cut.pixels();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // With the left part as clip, x 19 must match the reference and x 20 must be
                // paper.
                const COLORREF want = inside(c.clip, x, y) ? drawn[y * kWidth + x] : kPaper;
                ASSERT_EQ(got[y * kWidth + x], want) << x << "," << y;
            }
    }
}

TEST_F(ExtTextOutTest, OpaqueFillsTheRectangleWithTheBackgroundColourUnderTheText) {
    constexpr COLORREF kBack = RGB(255, 255, 0);
    const RECT box{2, 2, 40, 25};
    TextCanvas c;
    SetBkColor(c.dc(), kBack);
    // One character starting at x 60 keeps the text clear of the box, so the columns below 60 show
    // the fill alone.
    ASSERT_TRUE(ExtTextOutW(c.dc(), 60, 4, ETO_OPAQUE, &box, kText.c_str(), 1, nullptr));
    const std::vector<COLORREF> got = c.pixels();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(got[y * kWidth + x], inside(box, x, y) ? kBack : kPaper) << x << "," << y;
}

TEST_F(ExtTextOutTest, RefusesWhatItDoesNotDoAndDrawsNothing) {
    const RECT box{0, 0, kWidth, kHeight};
    const INT advances[] = {8, 8, 8};
    TextCanvas c;
    const std::vector<COLORREF> before = c.pixels();
    EXPECT_FALSE(ExtTextOutW(c.dc(), 3, 4, 0, nullptr, kText.c_str(), 3, advances)) << "per-character advances";
    EXPECT_FALSE(ExtTextOutW(c.dc(), 3, 4, 0x0010, &box, kText.c_str(), 3, nullptr)) << "an option it lacks";
    EXPECT_FALSE(ExtTextOutW(c.dc(), 3, 4, ETO_CLIPPED, nullptr, kText.c_str(), 3, nullptr)) << "no rectangle";
    EXPECT_FALSE(ExtTextOutW(0, 3, 4, 0, nullptr, kText.c_str(), 3, nullptr)) << "no DC";
    // One comparison after all four calls is enough, since ink left by an earlier one would still
    // be there.
    EXPECT_EQ(c.pixels(), before);
}

}  // namespace
}  // namespace win32test
