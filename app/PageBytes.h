// What makes two page files the same page: the picture, not the date a page
// may carry in an Exif block (each page is dated three days after the last).
#pragma once

#include <cstdint>
#include <vector>

namespace app {

// The JPEG data of a page file without its Exif segments (APP1 blocks that
// start with "Exif\0\0"); data that is not laid out as JPEG segments comes
// back as it is.
std::vector<std::uint8_t> pictureBytes(std::vector<std::uint8_t> jpeg);

}  // namespace app
