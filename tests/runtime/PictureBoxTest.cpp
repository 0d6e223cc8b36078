// The picture box as the canvas uses it: a persistent image that clearing
// resets to the picture, that sizes itself to its picture, and that can be
// taken and saved.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/runtime/Form.h"
#include "platform/runtime/Picture.h"
#include "platform/runtime/PictureBox.h"
#include "platform/win32/Screen.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"
#include "tests/runtime/BmpBytes.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

using runtime::PictureBox;

// Drives a picture box on a form in the emulated machine and looks at it from three sides: its
// persistent image through hDC(), the screen after messages are pumped, and the file that
// SavePicture writes from Image(). Pictures are made as bitmap bytes and decoded by
// LoadPictureData, then set on the box. Most tests draw over the image and check what Cls(), a
// save or a repaint makes of it.
constexpr COLORREF kBack = RGB(224, 224, 224);

// Neighbouring pixels get different colours, so a shifted or flipped copy shows up. The mask wraps
// the products: (100, 50) gives RGB(44, 250, 99), since 300 & 0xFF is 44.
COLORREF pattern(int x, int y) { return RGB((x * 3) & 0xFF, (y * 5) & 0xFF, 99); }

class PictureBoxTest : public RuntimeTest {
protected:
    // The 324 by 244 box has a border of 2 on each side, which leaves a drawing area of 320 by
    // 240.
    PictureBoxTest()
        : form(runtime::FormLayout{u"Folivex", 47, 600, 339, 311, kBack, {}}),
          box(form.add<PictureBox>(8, 8, 324, 244, kBack, 2)) {}

    runtime::Picture solidPicture(int width, int height, COLORREF colour) {
        return runtime::LoadPictureData(
            makeBmp(BmpLayout{width, height, 24, false, {}, [=](int, int) { return colour; }}));
    }
    runtime::Picture patternPicture(int width, int height) {
        return runtime::LoadPictureData(makeBmp(BmpLayout{width, height, 24, false, {}, pattern}));
    }
    COLORREF imageAt(int x, int y) { return GetPixel(box.hDC(), x, y); }
    // Turns image coordinates into screen coordinates: the form's client origin, plus the box's
    // place on the form, plus the border of 2. With the box at 8, 8 the image starts 10 pixels
    // right of and below the client origin.
    COLORREF screenAtImage(int x, int y) {
        const POINT o = form.clientOrigin();
        return win32::screenOf(machine).pixel(o.x + box.left() + 2 + x, o.y + box.top() + 2 + y);
    }

    // Must stay declared before box: members are initialised in this order, and box refers to a
    // control that form.add() creates.
    runtime::Form form;
    PictureBox& box;
};

TEST_F(PictureBoxTest, ANewBoxShowsItsBackColour) {
    EXPECT_EQ(box.scaleWidth(), 320);
    EXPECT_EQ(box.scaleHeight(), 240);
    EXPECT_EQ(imageAt(0, 0), kBack);
    EXPECT_EQ(imageAt(319, 239), kBack);
}

TEST_F(PictureBoxTest, SetPictureSizesTheBoxToThePicture) {
    box.setPicture(patternPicture(100, 50));
    EXPECT_EQ(box.scaleWidth(), 100);
    EXPECT_EQ(box.scaleHeight(), 50);
    // 100 + 2 * 2, and 50 + 2 * 2 for the height.
    EXPECT_EQ(box.width(), 104) << "the border stays around the drawing area";
    EXPECT_EQ(box.height(), 54);
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 100; x += 9) EXPECT_EQ(imageAt(x, y), pattern(x, y)) << x << "," << y;
    EXPECT_EQ(imageAt(100, 0), CLR_INVALID) << "the image ends where the picture does";

    // Going from 100 by 50 back to 320 by 240 checks that the image also grows; its last corner
    // lies outside the smaller one.
    box.setPicture(solidPicture(320, 240, RGB(1, 2, 3)));
    EXPECT_EQ(box.scaleWidth(), 320);
    EXPECT_EQ(box.scaleHeight(), 240);
    EXPECT_EQ(imageAt(319, 239), RGB(1, 2, 3));
}

TEST_F(PictureBoxTest, ClsResetsTheImageToThePicture) {
    box.setPicture(patternPicture(320, 240));
    const HDC dc = box.hDC();
    // What the capture run does: copy a screen region over most of the image.
    const HDC screen = GetDC(0);
    for (int x = 0; x < 319; ++x) SetPixel(screen, 600 + x, 0, RGB(255, 0, 0));
    // 319 columns leave the last one, x = 319, as the picture had it. The 244 rows run four past
    // the image's 240, and the excess is clipped.
    BitBlt(dc, 0, 0, 319, 244, screen, 600, 0, SRCCOPY);
    ReleaseDC(0, screen);
    EXPECT_EQ(imageAt(10, 0), RGB(255, 0, 0));
    EXPECT_EQ(imageAt(319, 5), pattern(319, 5)) << "the column the copy did not reach";

    box.Cls();
    for (int y = 0; y < 240; y += 11)
        for (int x = 0; x < 320; x += 13) EXPECT_EQ(imageAt(x, y), pattern(x, y)) << x << "," << y;
    // This pixel was red before Cls(); the steps of 13 above do not land on it.
    EXPECT_EQ(imageAt(10, 0), pattern(10, 0));
}

TEST_F(PictureBoxTest, ClsWithoutAPictureGivesTheBackColour) {
    const HDC dc = box.hDC();
    SetPixel(dc, 5, 5, RGB(0, 0, 0));
    SetPixel(dc, 319, 239, RGB(0, 0, 0));
    box.Cls();
    EXPECT_EQ(imageAt(5, 5), kBack);
    EXPECT_EQ(imageAt(319, 239), kBack);
}

TEST_F(PictureBoxTest, ImageSavesThePersistentImage) {
    // A solid picture first, then the pattern over columns 0 to 318. Column 319 must then come out
    // of the file in the picture's colour, which shows that the save takes picture and drawing
    // together.
    box.setPicture(solidPicture(320, 240, RGB(7, 7, 7)));
    const HDC dc = box.hDC();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 319; ++x) SetPixel(dc, x, y, pattern(x, y));
    runtime::SavePicture(box.Image(), u"C:\\Work\\B10000.jpg");

    std::ifstream in(dir / "B10000.jpg", std::ios::binary);
    const std::vector<std::uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 header bytes + 320 * 240 * 3 = 230454: a bitmap, though the name ends in .jpg.
    ASSERT_EQ(f.size(), 230454u);
    EXPECT_EQ(get32(f, 18), 320u);
    EXPECT_EQ(get32(f, 22), 240u);
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const COLORREF want = x < 319 ? pattern(x, y) : RGB(7, 7, 7);
            // Rows are stored bottom first, 960 bytes each, so y = 0 starts at 54 + 239 * 960 =
            // 229494.
            const std::size_t at = 54 + static_cast<std::size_t>(239 - y) * 960 + static_cast<std::size_t>(x) * 3;
            if (f[at] != GetBValue(want) || f[at + 1] != GetGValue(want) || f[at + 2] != GetRValue(want)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);

    // The image picture does not own the box's bitmap: the box works on once it is gone.
    EXPECT_EQ(imageAt(3, 4), pattern(3, 4));
    SetPixel(box.hDC(), 3, 4, RGB(50, 60, 70));
    EXPECT_EQ(imageAt(3, 4), RGB(50, 60, 70));
}

TEST_F(PictureBoxTest, TheWindowShowsTheImage) {
    box.setPicture(patternPicture(320, 240));
    form.Show();
    // The screen is compared only after the pump, which lets the pending paint messages run.
    win32::pumpMessages(machine);
    EXPECT_EQ(screenAtImage(0, 0), pattern(0, 0));
    EXPECT_EQ(screenAtImage(319, 239), pattern(319, 239));
    // Drawing through the box's DC shows at the next yield.
    SetPixel(box.hDC(), 20, 30, RGB(255, 0, 0));
    win32::pumpMessages(machine);
    EXPECT_EQ(screenAtImage(20, 30), RGB(255, 0, 0));
    box.Cls();
    win32::pumpMessages(machine);
    EXPECT_EQ(screenAtImage(20, 30), pattern(20, 30));
}

}  // namespace
}  // namespace runtimetest
