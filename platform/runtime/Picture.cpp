#include "platform/runtime/Picture.h"

#include <memory>
#include <span>

#include "platform/runtime/BmpCodec.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/JpegPicture.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"

namespace runtime {

namespace {

BITMAPINFO header24(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// A screen DC for the length of one call.
struct ScreenDC {
    HDC dc = GetDC(0);
    ~ScreenDC() {
        if (dc != 0) ReleaseDC(0, dc);
    }
};

}  // namespace

PictureObject::PictureObject(HBITMAP bitmap, bool owns) : bitmap_(bitmap), owns_(owns) {}

PictureObject::~PictureObject() {
    if (owns_ && bitmap_ != 0) DeleteObject(bitmap_);
}

int PictureObject::width() const {
    BITMAP bm{};
    return GetObjectA(bitmap_, static_cast<int>(sizeof bm), &bm) ? bm.bmWidth : 0;
}

int PictureObject::height() const {
    BITMAP bm{};
    return GetObjectA(bitmap_, static_cast<int>(sizeof bm), &bm) ? bm.bmHeight : 0;
}

Picture LoadPicture(const std::u16string& path) {
    const std::vector<std::uint8_t> bytes = ReadAllBytes(path);
    return LoadPictureData(bytes);
}

Picture LoadPictureData(std::span<const unsigned char> data) {
    // A plain 24-bit bitmap goes to the new bitmap straight from the file's bytes.
    if (const auto view = viewBmp24(data)) {
        ScreenDC screen;
        const HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, view->width, view->height);
        if (bitmap == 0) raiseError(err::kOutOfMemory);
        auto picture = std::make_shared<PictureObject>(bitmap, true);
        const BITMAPINFO bi = header24(view->width, view->height);
        SetDIBits(screen.dc, bitmap, 0, static_cast<UINT>(view->height), view->pixels, &bi, DIB_RGB_COLORS);
        return picture;
    }
    std::optional<ImageData> image;
    if (looksLikeBmp(data)) {
        image = decodeBmp(data);
    } else if (looksLikeJpeg(data)) {
        image = decodeJpeg(data);
    }
    if (!image) raiseError(err::kInvalidPicture);

    ScreenDC screen;
    const HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, image->width, image->height);
    if (bitmap == 0) raiseError(err::kOutOfMemory);
    auto picture = std::make_shared<PictureObject>(bitmap, true);
    const BITMAPINFO bi = header24(image->width, image->height);
    SetDIBits(screen.dc, bitmap, 0, static_cast<UINT>(image->height), image->bgr.data(), &bi, DIB_RGB_COLORS);
    return picture;
}

void SavePicture(const Picture& picture, const std::u16string& path) {
    if (!picture) raiseError(err::kInvalidPicture);
    BITMAP bm{};
    if (!GetObjectA(picture->Handle(), static_cast<int>(sizeof bm), &bm)) raiseError(err::kInvalidPicture);
    // The file is put together in one buffer that every byte of is written to.
    const std::size_t size = bmp24FileSize(bm.bmWidth, bm.bmHeight);
    const auto file = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    writeBmp24Header(file.get(), bm.bmWidth, bm.bmHeight);
    BITMAPINFO bi = header24(bm.bmWidth, bm.bmHeight);
    ScreenDC screen;
    if (GetDIBits(screen.dc, picture->Handle(), 0, static_cast<UINT>(bm.bmHeight), file.get() + 54, &bi,
                  DIB_RGB_COLORS) != bm.bmHeight)
        raiseError(err::kInvalidPicture);
    WriteAllBytes(path, std::span<const std::uint8_t>(file.get(), size));
}

}  // namespace runtime
