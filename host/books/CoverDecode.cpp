/*
 * Turns a JPEG, PNG or GIF held in memory into rows of RGB bytes. decodeCover() picks the decoder
 * by signature, and each decoder reads the header, passes the dimensions to checkSize() and only
 * then allocates the picture. The libraries report trouble in different ways, by a callback, a
 * message in the image struct or an error code, and each decoder turns its own into a Failure.
 * They share no state; each keeps its library's handle for one call.
 */
#include "host/books/CoverDecode.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace host::books {

namespace {

// 6000 x 4000 is exactly 24,000,000 and passes, 6001 x 4000 is refused. The 64-bit arguments, and
// the sides being tested first, keep the product from wrapping.
win32::Result<void> checkSize(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) return win32::Failure{"its picture has no pixels"};
    if (width > kCoverSide || height > kCoverSide || width * height > kCoverPixels)
        return win32::Failure{"its picture is " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels, more than a cover may have (" + std::to_string(kCoverPixels) + ")"};
    return {};
}

// The manager must stay the first member: libjpeg holds only its address, and jpegFails() casts
// that back to the whole struct to reach the jump buffer and the text.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX];
};

// libjpeg requires that its error_exit does not return, hence the jump. The message is formatted
// first, while info is still intact; readJpeg() destroys it after landing.
void jpegFails(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->text);
    std::longjmp(errors->back, 1);
}

// Warnings and trace messages are dropped, so damage that libjpeg can decode past still gives a
// picture.
void jpegWarns(j_common_ptr, int) {}

// Kept apart from anything with a destructor: longjmp passes over this frame.
bool readJpeg(std::string_view file, RgbPicture& out, JpegErrors& errors, std::string& refused) {
    jpeg_decompress_struct info{};
    // The handlers must be in place before jpeg_create_decompress(), which can itself raise an
    // error.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFails;
    errors.manager.emit_message = jpegWarns;
    // Gives 0 when the point is set and 1 after a jump from jpegFails(). Since info starts zeroed,
    // it can be destroyed at whatever stage the error came.
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    if (const auto size = checkSize(info.image_width, info.image_height); !size) {
        refused = size.error();
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Has to be set between reading the header and starting to decompress. Grey and YCbCr files
    // then also come out at three bytes a pixel, which the size of the buffer relies on.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.rgb.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3, 0);
    while (info.output_scanline < info.output_height) {
        // In a picture 100 wide, row 2 starts at 2 * 100 * 3 = 600. The library moves
        // output_scanline on as it delivers rows, which ends the loop.
        JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

win32::Result<RgbPicture> decodeJpeg(std::string_view file) {
    RgbPicture out;
    JpegErrors errors{};
    std::string refused;
    if (readJpeg(file, out, errors, refused)) return out;
    // A false result has two causes: a size turned down fills refused, while an error raised by
    // libjpeg leaves its message in errors.text.
    if (!refused.empty()) return win32::Failure{refused};
    return win32::Failure{std::string("its JPEG is broken: ") + errors.text};
}

win32::Result<RgbPicture> decodePng(std::string_view file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return win32::Failure{std::string("its PNG is broken: ") + image.message};
    // Releases the reader's memory when the size is refused. After png_image_finish_read(), which
    // frees it already, the second call does nothing.
    struct Free {
        png_image* image;
        ~Free() { png_image_free(image); }
    } freeImage{&image};
    if (const auto size = checkSize(image.width, image.height); !size) return win32::Failure{size.error()};
    // Set before PNG_IMAGE_SIZE, which works out the byte count from the format: width * height *
    // 3 here.
    image.format = PNG_FORMAT_RGB;
    RgbPicture out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    // Transparent parts are laid on white, as the page's margins are.
    const png_color white{255, 255, 255};
    // A row stride of 0 means rows packed without gaps, and a format without a palette needs no
    // colour map.
    if (!png_image_finish_read(&image, &white, out.rgb.data(), 0, nullptr))
        return win32::Failure{std::string("its PNG is broken: ") + image.message};
    return out;
}

// The reading position that giflib hands back to gifRead() through UserData; it never passes the
// end of the file's bytes.
struct GifSource {
    std::string_view file;
    std::size_t at = 0;
};

int gifRead(GifFileType* gif, GifByteType* buffer, int size) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    // Near the end fewer bytes than asked are given, and then 0; the short count tells giflib that
    // the data ran out.
    const std::size_t n = std::min(source->file.size() - source->at, static_cast<std::size_t>(size));
    std::memcpy(buffer, source->file.data() + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

std::string gifError(int code) {
    const char* text = GifErrorString(code);
    return std::string("its GIF is broken: ") + (text != nullptr ? text : "unknown error");
}

// The first frame only, on the screen the GIF declares, on white; the
// frame is decoded line by line into the picture, never a frame list.
win32::Result<RgbPicture> decodeGif(std::string_view file) {
    GifSource source{file};
    int code = 0;
    GifFileType* opened = DGifOpen(&source, gifRead, &code);
    if (opened == nullptr) return win32::Failure{gifError(code)};
    // Declared after source, so the GIF is closed while the bytes and position it reads from still
    // exist.
    const std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(opened, [](GifFileType* g) {
        int ignored = 0;
        DGifCloseFile(g, &ignored);
    });
    // A negative side becomes 0 and is refused as having no pixels; cast directly it would turn
    // into a huge number.
    if (const auto size = checkSize(static_cast<std::uint64_t>(std::max(gif->SWidth, 0)),
                                    static_cast<std::uint64_t>(std::max(gif->SHeight, 0)));
        !size)
        return win32::Failure{size.error()};
    RgbPicture out;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    out.rgb.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3, 255);
    // No pixel has index -1, so nothing is transparent until a graphics control block names a
    // colour.
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return win32::Failure{gifError(gif->Error)};
        if (record == TERMINATE_RECORD_TYPE) return win32::Failure{"its GIF holds no picture"};
        if (record == EXTENSION_RECORD_TYPE) {
            int kind = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &kind, &block) == GIF_ERROR) return win32::Failure{gifError(gif->Error)};
            while (block != nullptr) {
                GraphicsControlBlock control{};
                // block[0] is the block's length, 4 for a graphics control, and its data start at
                // block + 1. A null block ends the extension.
                if (kind == GRAPHICS_EXT_FUNC_CODE && block[0] == 4 &&
                    DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return win32::Failure{gifError(gif->Error)};
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return win32::Failure{gifError(gif->Error)};
        const GifImageDesc& frame = gif->Image;
        // Keeps the pixel writes below inside the buffer: on a screen 100 wide, a frame at 90 that
        // is 20 wide would end at 110 and is refused.
        if (frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0 ||
            frame.Left + frame.Width > out.width || frame.Top + frame.Height > out.height)
            return win32::Failure{"its GIF's picture lies outside its screen"};
        const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
        if (colours == nullptr) return win32::Failure{"its GIF has no colours"};
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
        // Interlaced pictures come in four passes of rows.
        static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        std::vector<int> rows;
        if (frame.Interlace) {
            // The file's lines arrive in this order: for a height of 10, rows 0 and 8, then 4,
            // then 2 and 6, then 1, 3, 5, 7 and 9.
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) rows.push_back(y);
        } else {
            for (int y = 0; y < frame.Height; ++y) rows.push_back(y);
        }
        for (const int y : rows) {
            if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
                return win32::Failure{gifError(gif->Error)};
            // On a screen 100 wide, row 3 of a frame at Top 2, Left 5 starts at ((2 + 3) * 100 +
            // 5) * 3 = 1515.
            std::uint8_t* to = out.rgb.data() + (static_cast<std::size_t>(frame.Top + y) * out.width + frame.Left) * 3;
            for (int x = 0; x < frame.Width; ++x, to += 3) {
                const int index = line[static_cast<std::size_t>(x)];
                // A transparent pixel, or one past the colour table, keeps the white laid down
                // earlier; the loop still moves on three bytes.
                if (index == transparent || index >= colours->ColorCount) continue;
                to[0] = colours->Colors[index].Red;
                to[1] = colours->Colors[index].Green;
                to[2] = colours->Colors[index].Blue;
            }
        }
        return out;
    }
}

}  // namespace

win32::Result<RgbPicture> decodeCover(std::string_view file) {
    // substr() gives what there is, so a file shorter than a signature just compares unequal.
    const auto starts = [&](std::string_view head) { return file.substr(0, head.size()) == head; };
    if (starts("\xFF\xD8\xFF")) return decodeJpeg(file);
    if (starts("\x89PNG\r\n\x1A\n")) return decodePng(file);
    if (starts("GIF87a") || starts("GIF89a")) return decodeGif(file);
    return win32::Failure{"its picture is not a JPEG, PNG or GIF"};
}

}  // namespace host::books
