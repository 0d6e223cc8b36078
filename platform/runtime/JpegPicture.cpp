/*
 * Decodes JPEG bytes with libjpeg into bottom-up 24-bit rows. libjpeg reports fatal errors through
 * a callback that must not return, so onError jumps back into decodeJpeg, which releases the
 * decoder and returns empty. Warnings are dropped, so data that libjpeg can recover from still
 * gives a picture.
 */
#include "platform/runtime/JpegPicture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace runtime {

namespace {

struct ErrorManager {
    // base comes first so that the pointer libjpeg holds to it can be cast back to the whole
    // ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(e->jump, 1);
}

void onMessage(j_common_ptr, int) {}

}  // namespace

bool looksLikeJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<ImageData> decodeJpeg(std::span<const std::uint8_t> bytes) {
    if (!looksLikeJpeg(bytes)) return std::nullopt;
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    // Everything that must survive a longjmp lives outside this frame's registers.
    ImageData* volatile result = nullptr;
    ImageData img;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Set after the header is read, which chooses a default, and before decompression starts.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_calc_output_dimensions(&cinfo);
    const std::size_t w = cinfo.output_width;
    const std::size_t h = cinfo.output_height;
    const std::size_t stride = (w * 3 + 3) & ~static_cast<std::size_t>(3);
    // Checked before the rows are allocated. A width of 5 gives a stride of 16, 15 bytes of pixels
    // and one of padding.
    if (w == 0 || h == 0 || stride * h > kMaxPictureBytes) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.bgr.assign(stride * h, 0);
    result = &img;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Bottom-up: picture row y goes to memory row h - 1 - y.
        JSAMPROW row = result->bgr.data() + (h - 1 - cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return std::move(*result);
}

}  // namespace runtime
