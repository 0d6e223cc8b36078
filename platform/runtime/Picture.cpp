#include "platform/runtime/Picture.h"

#include <memory>
#include <span>

#include "platform/runtime/BitmapInfo.h"
#include "platform/runtime/BmpCodec.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/ImageScale.h"
#include "platform/runtime/JpegPicture.h"
#include "platform/win32/Machine.h"
#include "platform/win32/gdi/DibSections.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/WorkAhead.h"
#include "platform/win32/user32.h"

namespace runtime {

namespace {

// A screen DC for the length of one call.
struct ScreenDC {
    HDC dc = GetDC(0);
    ~ScreenDC() {
        if (dc != 0) ReleaseDC(0, dc);
    }
};

std::optional<ImageData> decoded(std::span<const unsigned char> data) {
    if (looksLikeBmp(data)) return decodeBmp(data);
    if (looksLikeJpeg(data)) return decodeJpeg(data);
    return std::nullopt;
}

ImageData decodePicture(std::span<const unsigned char> data) {
    std::optional<ImageData> image = decoded(data);
    if (!image) raiseError(err::kInvalidPicture);
    return std::move(*image);
}

// A picture keeps the depth of its file where the machine has that depth:
// a 32-bit bitmap file gives a bitmap in the screen's format, every other
// picture (24-bit and indexed bitmaps, JPEG) a 24-bit DIB section, whose
// rows go in and out as they are.
enum class Depth { Bits24, Bits32 };

Depth depthOf(std::span<const unsigned char> data) {
    // biBitCount, 14 bytes into the info header that follows the 14-byte file header.
    constexpr std::size_t kBitCountAt = 14 + 14;
    if (looksLikeBmp(data) && data.size() >= kBitCountAt + 2 && data[kBitCountAt] == 32 && data[kBitCountAt + 1] == 0)
        return Depth::Bits32;
    return Depth::Bits24;
}

// A bitmap of that depth holding 24-bit bottom-up rows.
Picture pictureOf(int width, int height, const void* rows, Depth depth) {
    ScreenDC screen;
    const BITMAPINFO bi = bitmapInfo24(width, height);
    if (depth == Depth::Bits24) {
        const HBITMAP bitmap = win32::gdi::dibSectionFromRows(screen.dc, &bi, rows);
        if (bitmap == 0) raiseError(err::kOutOfMemory);
        return std::make_shared<PictureObject>(bitmap, true);
    }
    const HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, width, height);
    if (bitmap == 0) raiseError(err::kOutOfMemory);
    auto picture = std::make_shared<PictureObject>(bitmap, true);
    SetDIBits(screen.dc, bitmap, 0, static_cast<UINT>(height), rows, &bi, DIB_RGB_COLORS);
    return picture;
}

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
    // The rows of a plain 24-bit bitmap file are read straight into its new bitmap.
    Picture direct;
    const auto file =
        ReadFileBytes(path, kBmp24HeaderSize, [&](std::size_t size, std::span<const std::uint8_t> opening) {
            const auto view = viewBmp24Header(opening, size);
            if (!view) return static_cast<std::uint8_t*>(nullptr);
            ScreenDC screen;
            const BITMAPINFO bi = bitmapInfo24(view->width, view->height);
            void* bits = nullptr;
            const HBITMAP bitmap = win32::gdi::dibSectionToFill(screen.dc, &bi, &bits);
            if (bitmap == 0) raiseError(err::kOutOfMemory);
            direct = std::make_shared<PictureObject>(bitmap, true);
            return static_cast<std::uint8_t*>(bits);
        });
    return file ? LoadPictureData(file->bytes()) : direct;
}

Picture LoadPictureData(std::span<const unsigned char> data) {
    // A plain 24-bit bitmap goes to the new bitmap straight from the file's bytes.
    if (const auto view = viewBmp24(data)) return pictureOf(view->width, view->height, view->pixels, Depth::Bits24);
    const ImageData image = decodePicture(data);
    return pictureOf(image.width, image.height, image.bgr.data(), depthOf(data));
}

Picture LoadPictureData(std::span<const unsigned char> data, int width, int height) {
    ImageData image = decodePicture(data);
    if (image.width != width || image.height != height) image = scaleImage(image, width, height);
    return pictureOf(image.width, image.height, image.bgr.data(), depthOf(data));
}

void SavePicture(const Picture& picture, const std::u16string& path) {
    if (!picture) raiseError(err::kInvalidPicture);
    BITMAP bm{};
    if (!GetObjectA(picture->Handle(), static_cast<int>(sizeof bm), &bm)) raiseError(err::kInvalidPicture);
    if (win32::Machine* machine = win32::Machine::current()) machine->workAhead().pixelsComing();
    // The file is put together in one buffer that every byte of is written
    // to. Once its rows are in, nothing changes it: a library that
    // compresses what is saved may start on them at once and keep them.
    const std::size_t size = bmp24FileSize(bm.bmWidth, bm.bmHeight);
    const std::shared_ptr<std::uint8_t[]> file = std::make_shared_for_overwrite<std::uint8_t[]>(size);
    writeBmp24Header(file.get(), bm.bmWidth, bm.bmHeight);
    BITMAPINFO bi = bitmapInfo24(bm.bmWidth, bm.bmHeight);
    ScreenDC screen;
    if (GetDIBits(screen.dc, picture->Handle(), 0, static_cast<UINT>(bm.bmHeight), file.get() + kBmp24HeaderSize, &bi,
                  DIB_RGB_COLORS) != bm.bmHeight)
        raiseError(err::kInvalidPicture);
    if (win32::Machine* machine = win32::Machine::current()) {
        const std::size_t stride = (static_cast<std::size_t>(bm.bmWidth) * 3 + 3) & ~std::size_t{3};
        machine->workAhead().pixelsSaved(
            win32::SavedPixels{file.get() + kBmp24HeaderSize, bm.bmWidth, bm.bmHeight, stride, true, file});
    }
    WriteAllBytes(path, std::span<const std::uint8_t>(file.get(), size));
}

}  // namespace runtime
