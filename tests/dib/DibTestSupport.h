// Shared pieces of the buffer tests: a fresh machine per test, object
// counts, pictures with a known pixel pattern, and pixel access.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "dib/cDIBSection.h"
#include "platform/runtime/Picture.h"
#include "platform/win32/Machine.h"
#include "platform/win32/ObjectTable.h"
#include "platform/win32/types/GdiTypes.h"

namespace dibtest {

class DibTest : public testing::Test {
protected:
    win32::Machine& machine() { return scope_.machine(); }
    std::size_t dcCount() { return machine().objects().count(win32::ObjectKind::DeviceContext); }
    std::size_t bitmapCount() { return machine().objects().count(win32::ObjectKind::Bitmap); }
    bool exists(std::uint32_t handle) { return machine().objects().find(handle) != nullptr; }

private:
    win32::MachineScope scope_;
};

struct Bgr {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    bool operator==(const Bgr&) const = default;
};

// A colour for every pixel of pictures up to 4096 × 4096, different for every
// pixel and for every seed.
Bgr patternPixel(int x, int y, int seed);

// A 24-bit bottom-up image of the pattern, rows padded to 4 bytes: the
// buffer's own layout.
std::vector<std::uint8_t> patternBytes(int width, int height, int seed);

// A picture in the screen's format holding the pattern.
runtime::Picture makePicture(int width, int height, int seed);

// The same picture as a Windows bitmap file's bytes.
std::vector<std::uint8_t> encodeBmp(int width, int height, int seed);

// The buffer's pixel (x, y), y counted from the top, read from its memory.
Bgr bufferPixel(const dib::cDIBSection& dib, int x, int y);

Bgr fromColorref(COLORREF c);

// A memory DC holding a bitmap in the screen's format, filled with one colour.
class ScreenBitmap {
public:
    ScreenBitmap(int width, int height, COLORREF fill);
    ~ScreenBitmap();
    ScreenBitmap(const ScreenBitmap&) = delete;
    ScreenBitmap& operator=(const ScreenBitmap&) = delete;
    HDC dc() const { return dc_; }
    Bgr pixel(int x, int y) const;

private:
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ previous_ = 0;
};

}  // namespace dibtest
