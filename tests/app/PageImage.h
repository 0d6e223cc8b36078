// Reads a page file (a Windows bitmap or a JPEG) into top-down rows of pixels.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/runtime/BmpCodec.h"
#include "platform/runtime/JpegPicture.h"

namespace app_tests {

struct PageImage {
    int width = 0, height = 0;
    runtime::ImageData data;
    // Blue, green, red of pixel (x, y), y from the top.
    const std::uint8_t* at(int x, int y) const {
        return data.bgr.data() + static_cast<std::size_t>(height - 1 - y) * data.stride() +
               static_cast<std::size_t>(x) * 3;
    }
};

inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline PageImage loadPage(const std::filesystem::path& p) {
    const auto bytes = fileBytes(p);
    std::optional<runtime::ImageData> d =
        runtime::looksLikeBmp(bytes) ? runtime::decodeBmp(bytes) : runtime::decodeJpeg(bytes);
    PageImage img;
    if (d) {
        img.width = d->width;
        img.height = d->height;
        img.data = std::move(*d);
    }
    return img;
}

}  // namespace app_tests
