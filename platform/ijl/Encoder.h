// Baseline JFIF encoding of a BGR picture: YCbCr, 4:2:0, libjpeg's quality
// scale (1..100). Works on memory only.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ijl/BgrPicture.h"
#include "platform/ijl/ijl.h"

namespace ijl {

// Encodes into the caller's block of `capacity` bytes, never writing past it.
// On success `length` is the number of bytes of JPEG data; when the data does
// not fit the result is kIjlBufferTooSmall and `length` is left alone.
IjlStatus encodeIntoBlock(const BgrPicture& picture, int quality, unsigned char* block, std::size_t capacity,
                          std::size_t& length);

// Encodes into `out`, which grows as needed and ends up holding exactly the data.
IjlStatus encodeToBuffer(const BgrPicture& picture, int quality, std::vector<unsigned char>& out);

}  // namespace ijl
