/*
 * Reads a JPEG's header or decodes its pixels with libjpeg, from bytes in memory. Both entry
 * points arm an ErrorTrap before creating the decompressor; a trapped failure jumps back to
 * setjmp, where the decompressor is destroyed and the trap's status returned. Decoding writes
 * straight into the caller's BgrPicture, which must already have the picture's size, so the size
 * has to be known beforehand.
 */
#include "platform/ijl/Decoder.h"

#include <csetjmp>

#include "platform/ijl/ErrorTrap.h"

namespace ijl {
namespace {

// Pairs the colour space with its component count; a four-component CMYK picture, for example, is
// refused.
bool hasBgrConversion(const jpeg_decompress_struct& cinfo) {
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        return cinfo.num_components == 1;
    case JCS_YCbCr:
    case JCS_RGB:
        return cinfo.num_components == 3;
    default:
        return false;
    }
}

// Grey samples 10, 200 become the bytes 10, 10, 10, 200, 200, 200; padding after the row is not
// touched.
void expandGrey(const JSAMPLE* grey, unsigned char* bgr, int width) {
    for (int x = 0; x < width; ++x) {
        bgr[0] = bgr[1] = bgr[2] = grey[x];
        bgr += 3;
    }
}

}  // namespace

IjlStatus readJpegHeader(std::span<const unsigned char> data, JpegHeader& header) {
    if (data.empty()) {
        return kIjlInvalidJpeg;
    }
    ErrorTrap trap;
    trap.errorStatus = kIjlInvalidJpeg;
    // Zeroed so that the destroy call below is valid even if creation itself fails.
    jpeg_decompress_struct cinfo{};
    cinfo.err = armErrorTrap(trap);
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return trap.status;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Filled only after the header parsed, so a failure leaves the caller's values alone.
    header.width = static_cast<int>(cinfo.image_width);
    header.height = static_cast<int>(cinfo.image_height);
    header.channels = cinfo.num_components;
    jpeg_destroy_decompress(&cinfo);
    return kIjlOk;
}

IjlStatus decodeJpeg(std::span<const unsigned char> data, DecodeColor color, const BgrPicture& target) {
    if (data.empty()) {
        return kIjlInvalidJpeg;
    }
    ErrorTrap trap;
    trap.errorStatus = kIjlInvalidJpeg;
    trap.failOnWarning = true;
    trap.warningStatus = kIjlInvalidJpeg;
    jpeg_decompress_struct cinfo{};
    cinfo.err = armErrorTrap(trap);
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return trap.status;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // From here on the header is known good: damage lies in the picture data.
    trap.errorStatus = kIjlCorruptData;
    // The status depends on the stage reached: the same trap reported an invalid JPEG until here.
    trap.warningStatus = kIjlCorruptData;

    IjlStatus refusal = kIjlOk;
    if (!hasBgrConversion(cinfo)) {
        refusal = kIjlUnsupported;
    } else if (cinfo.image_width != static_cast<JDIMENSION>(target.width) ||
               cinfo.image_height != static_cast<JDIMENSION>(target.height)) {
        refusal = kIjlSizeMismatch;
    }
    if (refusal != kIjlOk) {
        jpeg_destroy_decompress(&cinfo);
        return refusal;
    }

    // Must be set between reading the header and starting decompression.
    cinfo.out_color_space = color == DecodeColor::Grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    if (color == DecodeColor::Grey) {
        // One scratch row from the image pool, which libjpeg frees itself, also after a jump.
        JSAMPARRAY grey =
            (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width, 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            // Taken before the read, which advances output_scanline. In a bottom-up picture of 4
            // rows, scanline 0 lands in memory row 3.
            unsigned char* out = target.row(static_cast<int>(cinfo.output_scanline));
            jpeg_read_scanlines(&cinfo, grey, 1);
            expandGrey(grey[0], out, target.width);
        }
    } else {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW out = target.row(static_cast<int>(cinfo.output_scanline));
            jpeg_read_scanlines(&cinfo, &out, 1);
        }
    }
    // Still under the trap: a failure this late returns an error although rows have already been
    // written to the target.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return kIjlOk;
}

}  // namespace ijl
