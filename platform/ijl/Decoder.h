// JPEG decoding into a BGR picture, from memory only. Reads whatever
// libjpeg-turbo reads: baseline or progressive, grey or colour, any chroma
// subsampling, restart markers, any size.
#pragma once

#include <span>

#include "platform/ijl/BgrPicture.h"
#include "platform/ijl/ijl.h"

namespace ijl {

struct JpegHeader {
    int width = 0;
    int height = 0;
    int channels = 0;
};

enum class DecodeColor {
    Colour,  // B, G, R as coded
    Grey,    // decoded as grey, each value repeated in B, G and R
};

// Reads the header only. Warnings about damaged data do not fail it.
IjlStatus readJpegHeader(std::span<const unsigned char> data, JpegHeader& header);

// Decodes the whole picture into `target`, whose size must be the picture's.
// Writes only the 3 × width pixel bytes of each row, never the pad bytes.
// Any warning about corrupt or truncated data fails the decode.
IjlStatus decodeJpeg(std::span<const unsigned char> data, DecodeColor color, const BgrPicture& target);

}  // namespace ijl
