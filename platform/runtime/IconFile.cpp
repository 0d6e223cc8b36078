/*
 * Picks the first usable 32 × 32 image from an icon file's directory and flattens it onto a solid
 * colour. Entries with another size or depth, or with too little data, are passed over and the
 * search goes on. The colour rows are followed by a one-bit mask in the same row order as the
 * output, so source row r fills output row r.
 */
#include "platform/runtime/IconFile.h"

#include "platform/runtime/LittleEndian.h"

namespace runtime {

std::optional<ImageData> decodeIcon(std::span<const std::uint8_t> bytes, COLORREF background) {
    if (bytes.size() < 6 + 16 || le16(bytes.data()) != 0 || le16(bytes.data() + 2) != 1) return std::nullopt;
    const std::uint16_t count = le16(bytes.data() + 4);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + static_cast<std::size_t>(i) * 16;
        // A directory cut short ends the search, unlike an unsuitable entry.
        if (at + 16 > bytes.size()) return std::nullopt;
        const std::uint8_t* e = bytes.data() + at;
        const int w = e[0] == 0 ? 256 : e[0];
        const int h = e[1] == 0 ? 256 : e[1];
        const std::uint32_t size = le32(e + 8);
        const std::uint32_t offset = le32(e + 12);
        // offset is tested before it is subtracted, so the unsigned difference cannot wrap.
        if (w != 32 || h != 32 || offset > bytes.size() || size > bytes.size() - offset || size < 40) continue;
        const std::uint8_t* dib = bytes.data() + offset;
        const std::uint32_t headerSize = le32(dib);
        const std::uint16_t bpp = le16(dib + 14);
        if (headerSize < 40 || (bpp != 32 && bpp != 24)) continue;
        const std::size_t colourStride = bpp == 32 ? 128 : 96;
        const std::size_t maskStride = 4;
        // A 24-bit image with a 40-byte header needs 40 + 3072 + 128 = 3240 bytes.
        if (headerSize + colourStride * 32 + maskStride * 32 > size) continue;
        const std::uint8_t* pixels = dib + headerSize;
        const std::uint8_t* mask = pixels + colourStride * 32;

        ImageData img;
        img.width = 32;
        img.height = 32;
        img.bgr.assign(img.stride() * 32, 0);
        const int br = GetRValue(background), bg = GetGValue(background), bb = GetBValue(background);
        for (int r = 0; r < 32; ++r) {  // both bottom-up
            for (int x = 0; x < 32; ++x) {
                const std::uint8_t* p =
                    pixels + static_cast<std::size_t>(r) * colourStride + static_cast<std::size_t>(x) * (bpp / 8);
                int alpha = bpp == 32 ? p[3] : 255;
                // x = 10 reads mask byte 1, bit 5. A set bit makes a 24-bit pixel transparent; a
                // 32-bit pixel keeps its own alpha.
                if ((mask[static_cast<std::size_t>(r) * maskStride + static_cast<std::size_t>(x >> 3)] >>
                     (7 - (x & 7))) &
                    1)
                    alpha = bpp == 32 ? alpha : 0;
                std::uint8_t* d =
                    img.bgr.data() + static_cast<std::size_t>(r) * img.stride() + static_cast<std::size_t>(x) * 3;
                // Adding 127 rounds to nearest: source 0 over background 192 at alpha 128 gives
                // (24384 + 127) / 255 = 96.
                d[0] = static_cast<std::uint8_t>((p[0] * alpha + bb * (255 - alpha) + 127) / 255);
                d[1] = static_cast<std::uint8_t>((p[1] * alpha + bg * (255 - alpha) + 127) / 255);
                d[2] = static_cast<std::uint8_t>((p[2] * alpha + br * (255 - alpha) + 127) / 255);
            }
        }
        return img;
    }
    return std::nullopt;
}

}  // namespace runtime
