/*
 * Builds the test images and reads colours back so that results can be compared pixel by pixel.
 * One formula gives each pixel its colour. The byte image, the picture object and the bitmap file
 * are all made from it, so a test can predict a pixel from x, y and the seed alone. Coordinates
 * count from the top left, while the bytes are stored bottom row first, and the conversion is done
 * both when writing the pattern and when reading a buffer.
 */
#include "tests/dib/DibTestSupport.h"

#include <cstring>

#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"

namespace dibtest {

namespace {

// Rounds three bytes a pixel up to a multiple of 4: width 5 needs 15 bytes and gets 16.
std::size_t strideOf(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

}  // namespace

// Blue and green hold the low 8 bits of x and y, and red packs the bits above them, four for each.
// At x = 300, y = 5 blue is 44, green is 5 and red is 0x10 before the seed is mixed in.
Bgr patternPixel(int x, int y, int seed) {
    return Bgr{static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(y & 0xFF),
               static_cast<std::uint8_t>((((x >> 8) << 4) | (y >> 8)) ^ (seed * 37 + 11))};
}

std::vector<std::uint8_t> patternBytes(int width, int height, int seed) {
    const std::size_t stride = strideOf(width);
    std::vector<std::uint8_t> bytes(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // The top picture row goes last in memory: with height 5, y = 0 fills memory row 4.
        std::uint8_t* row = bytes.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const Bgr p = patternPixel(x, y, seed);
            row[x * 3] = p.blue;
            row[x * 3 + 1] = p.green;
            row[x * 3 + 2] = p.red;
        }
    }
    return bytes;
}

runtime::Picture makePicture(int width, int height, int seed) {
    const HDC screen = GetDC(0);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    const std::vector<std::uint8_t> bytes = patternBytes(width, height, seed);
    SetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bytes.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return std::make_shared<runtime::PictureObject>(bitmap, true);
}

std::vector<std::uint8_t> encodeBmp(int width, int height, int seed) {
    const std::vector<std::uint8_t> pixels = patternBytes(width, height, seed);
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = static_cast<DWORD>(sizeof file + sizeof info);
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(pixels.size());
    std::vector<std::uint8_t> out(file.bfSize);
    std::memcpy(out.data(), &file, sizeof file);
    std::memcpy(out.data() + sizeof file, &info, sizeof info);
    std::memcpy(out.data() + file.bfOffBits, pixels.data(), pixels.size());
    return out;
}

Bgr bufferPixel(const dib::cDIBSection& dib, int x, int y) {
    // Picture row y lies in memory row Height - 1 - y.
    const auto row = static_cast<std::size_t>(dib.Height() - 1 - y);
    const std::uint8_t* p = dib.DIBSectionBitsPtr() + row * static_cast<std::size_t>(dib.BytesPerScanLine()) +
                            static_cast<std::size_t>(x) * 3;
    return Bgr{p[0], p[1], p[2]};
}

Bgr fromColorref(COLORREF c) {
    return Bgr{static_cast<std::uint8_t>(GetBValue(c)), static_cast<std::uint8_t>(GetGValue(c)),
               static_cast<std::uint8_t>(GetRValue(c))};
}

ScreenBitmap::ScreenBitmap(int width, int height, COLORREF fill) {
    const HDC screen = GetDC(0);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    // The earlier object is kept because the destructor must select it back before the bitmap can
    // be deleted.
    previous_ = SelectObject(dc_, bitmap_);
    const HBRUSH brush = CreateSolidBrush(fill);
    const RECT all{0, 0, width, height};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
}

ScreenBitmap::~ScreenBitmap() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

Bgr ScreenBitmap::pixel(int x, int y) const { return fromColorref(GetPixel(dc_, x, y)); }

}  // namespace dibtest
