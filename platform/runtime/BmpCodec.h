// Windows bitmap files: reading the common uncompressed forms, writing 24-bit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/runtime/ImageData.h"

namespace runtime {

bool looksLikeBmp(std::span<const std::uint8_t> bytes);
// Empty for data that is not a bitmap this reader handles (1, 4, 8, 24 and
// 32 bits a pixel, uncompressed, either row order).
std::optional<ImageData> decodeBmp(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encodeBmp24(const ImageData& image);

// The plain form SavePicture writes, without a copy: a 24-bit bottom-up
// bitmap's size and pixel rows (padded to 4 bytes), or nothing for any other form.
struct Bmp24View {
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;
};
std::optional<Bmp24View> viewBmp24(std::span<const std::uint8_t> bytes);
// The same form told from a file's first kBmp24HeaderSize bytes and its
// size, when its rows follow the header and end the file; pixels is null.
std::optional<Bmp24View> viewBmp24Header(std::span<const std::uint8_t> head, std::size_t fileSize);

// Size of a 24-bit bitmap file, and its 54 header bytes written at `out`.
constexpr std::size_t kBmp24HeaderSize = 54;
std::size_t bmp24FileSize(int width, int height);
void writeBmp24Header(std::uint8_t* out, int width, int height);

}  // namespace runtime
