// The Exif block a page can carry after its JFIF header: when the picture was
// taken and its size, for viewers and frames that sort by "date taken".
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/types/TimeTypes.h"

namespace ijl {

// The body of an APP1 segment (from "Exif\0\0" on, without the marker and its
// length): a big-endian TIFF header, IFD0 with the resolution tags and
// DateTime, and an Exif IFD with DateTimeOriginal, DateTimeDigitized and the
// pixel dimensions. Every date is `taken`.
std::vector<unsigned char> exifBody(const SYSTEMTIME& taken, int width, int height);

// Puts an APP1 segment with `body` into the JPEG data in `jpeg` right after
// its JFIF header (SOI, APP0); false, and `jpeg` unchanged, when the data
// does not start with one or the body cannot fit one segment.
bool insertAfterJfifHeader(std::vector<unsigned char>& jpeg, const std::vector<unsigned char>& body);

}  // namespace ijl
