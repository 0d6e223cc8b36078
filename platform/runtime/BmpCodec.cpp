/*
 * Turns bitmap files into 24-bit bottom-up pixel rows and back. Decoding checks the header, then
 * the palette, then that the pixel rows lie within the data, and copies only after that, so the
 * copying loop needs no test on its source rows. Encoding uses one layout, a 54-byte header
 * followed at once by rows padded to 4 bytes, which the size, header and encode functions share.
 * The view functions accept only 24-bit bottom-up files and read their size and pixel position
 * without copying.
 */
#include "platform/runtime/BmpCodec.h"

#include <cstring>

#include "platform/runtime/LittleEndian.h"

namespace runtime {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

bool looksLikeBmp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

std::optional<ImageData> decodeBmp(std::span<const std::uint8_t> bytes) {
    // 54 bytes cover the file header and the smallest info header taken here, so the fixed-offset
    // reads below stay inside the data.
    if (!looksLikeBmp(bytes) || bytes.size() < 14 + 40) return std::nullopt;
    const std::uint8_t* h = bytes.data() + 14;
    const std::uint32_t headerSize = le32(h);
    if (headerSize < 40 || 14 + static_cast<std::size_t>(headerSize) > bytes.size()) return std::nullopt;
    const auto width = static_cast<std::int32_t>(le32(h + 4));
    const auto rawHeight = static_cast<std::int32_t>(le32(h + 8));
    const std::uint16_t bpp = le16(h + 14);
    const std::uint32_t compression = le32(h + 16);
    std::uint32_t colours = le32(h + 32);
    // INT32_MIN has no positive counterpart, so negating it for the height would overflow.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || compression != 0) return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;

    ImageData img;
    img.width = width;
    img.height = height;
    const std::size_t outBytes = img.stride() * static_cast<std::size_t>(height);
    // Source rows are padded to whole 32-bit units: 10 pixels at 1 bit take (10 + 31) / 32 = 1
    // unit, 4 bytes.
    const std::size_t srcStride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    // Dividing the product back shows whether the multiplication wrapped, before the size is
    // compared with the limit and allocated.
    if (outBytes / static_cast<std::size_t>(height) != img.stride() || outBytes > kMaxPictureBytes) return std::nullopt;

    // Palette for the indexed forms.
    std::vector<std::uint8_t> palette;
    if (bpp <= 8) {
        // A count of 0 stands for the full table, 256 entries at 8 bits; a larger count is cut to
        // what an index can reach.
        if (colours == 0 || colours > (1u << bpp)) colours = 1u << bpp;
        const std::size_t at = 14 + headerSize;
        if (at + static_cast<std::size_t>(colours) * 4 > bytes.size()) return std::nullopt;
        palette.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + colours * 4));
    }
    const std::uint32_t offBits = le32(bytes.data() + 10);
    // Dividing the remaining bytes by the row size avoids a product that could wrap; a partly
    // present last row does not count.
    if (offBits > bytes.size() || (bytes.size() - offBits) / srcStride < static_cast<std::size_t>(height))
        return std::nullopt;

    img.bgr.assign(outBytes, 0);
    for (int r = 0; r < height; ++r) {
        // Output row r counts from the bottom, like the source's when bottom-up.
        const int srcRow = bottomUp ? r : height - 1 - r;
        const std::uint8_t* s = bytes.data() + offBits + static_cast<std::size_t>(srcRow) * srcStride;
        std::uint8_t* d = img.bgr.data() + static_cast<std::size_t>(r) * img.stride();
        switch (bpp) {
        case 24:
            std::memcpy(d, s, static_cast<std::size_t>(width) * 3);
            break;
        case 32:
            for (int x = 0; x < width; ++x) std::memcpy(d + x * 3, s + x * 4, 3);
            break;
        default:
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 gives bit 12 and
                // shift 0, the low half of byte 1.
                const int bit = x * bpp;
                const int shift = 8 - bpp - (bit & 7);
                const unsigned index = (s[bit >> 3] >> shift) & ((1u << bpp) - 1);
                // An index past a short palette leaves the pixel at the black it was filled with.
                if (index < colours) std::memcpy(d + x * 3, palette.data() + index * 4, 3);
            }
            break;
        }
    }
    return img;
}

// A 5 x 2 image has rows of 15 bytes padded to 16, so the file is 54 + 32 = 86 bytes.
std::size_t bmp24FileSize(int width, int height) {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    return kBmp24HeaderSize + stride * static_cast<std::size_t>(height);
}

void writeBmp24Header(std::uint8_t* out, int width, int height) {
    const std::size_t total = bmp24FileSize(width, height);
    std::vector<std::uint8_t> h;
    h.reserve(kBmp24HeaderSize);
    h.push_back('B');
    h.push_back('M');
    put32(h, static_cast<std::uint32_t>(total));
    put32(h, 0);
    put32(h, static_cast<std::uint32_t>(kBmp24HeaderSize));
    put32(h, 40);
    put32(h, static_cast<std::uint32_t>(width));
    put32(h, static_cast<std::uint32_t>(height));
    put16(h, 1);
    put16(h, 24);
    put32(h, 0);
    put32(h, static_cast<std::uint32_t>(total - kBmp24HeaderSize));
    put32(h, 3780);  // 96 dots per inch
    put32(h, 3780);
    put32(h, 0);
    put32(h, 0);
    std::memcpy(out, h.data(), h.size());
}

// The image's rows must already be bottom-up and padded to 4 bytes, since they are copied as one
// block whose length comes from the width and height, not from the size of bgr.
std::vector<std::uint8_t> encodeBmp24(const ImageData& image) {
    std::vector<std::uint8_t> out(bmp24FileSize(image.width, image.height));
    writeBmp24Header(out.data(), image.width, image.height);
    std::memcpy(out.data() + kBmp24HeaderSize, image.bgr.data(), out.size() - kBmp24HeaderSize);
    return out;
}

static std::optional<Bmp24View> viewBmp24(std::span<const std::uint8_t> bytes, std::size_t size);

std::optional<Bmp24View> viewBmp24Header(std::span<const std::uint8_t> head, std::size_t fileSize) {
    if (head.size() < kBmp24HeaderSize || le32(head.data() + 10) != kBmp24HeaderSize) return std::nullopt;
    const auto view = viewBmp24(head.first(kBmp24HeaderSize), fileSize);
    // Demanding the exact size refuses files with bytes after the last row, which viewBmp24 alone
    // accepts.
    if (!view || bmp24FileSize(view->width, view->height) != fileSize) return std::nullopt;
    return Bmp24View{view->width, view->height, nullptr};
}

std::optional<Bmp24View> viewBmp24(std::span<const std::uint8_t> bytes) { return viewBmp24(bytes, bytes.size()); }

// `bytes` begins the file, which is `size` bytes long; the pixels are
// pointed at only when `bytes` holds them.
static std::optional<Bmp24View> viewBmp24(std::span<const std::uint8_t> bytes, std::size_t size) {
    if (!looksLikeBmp(bytes) || bytes.size() < kBmp24HeaderSize) return std::nullopt;
    const std::uint8_t* h = bytes.data() + 14;
    const auto width = static_cast<std::int32_t>(le32(h + 4));
    const auto height = static_cast<std::int32_t>(le32(h + 8));
    const std::uint32_t offBits = le32(bytes.data() + 10);
    if (le32(h) != 40 || le16(h + 14) != 24 || le32(h + 16) != 0 || width <= 0 || height <= 0) return std::nullopt;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    if (stride * static_cast<std::size_t>(height) > kMaxPictureBytes || offBits > size ||
        (size - offBits) / stride < static_cast<std::size_t>(height))
        return std::nullopt;
    // The pointer aims into the caller's bytes, so the view is good only as long as they are.
    return Bmp24View{width, height, offBits < bytes.size() ? bytes.data() + offBits : nullptr};
}

}  // namespace runtime
