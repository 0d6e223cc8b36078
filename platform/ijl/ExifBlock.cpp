#include "platform/ijl/ExifBlock.h"

#include <cstdint>
#include <cstdio>
#include <iterator>

namespace ijl {

namespace {

// TIFF field types.
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kRational = 5;
constexpr std::uint16_t kUndefined = 7;

constexpr std::size_t kTiffStart = 6;    // past "Exif\0\0": offsets count from here
constexpr std::size_t kDateLength = 20;  // "YYYY:MM:DD HH:MM:SS" and its NUL

struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;  // the value itself when it fits four bytes, else its offset
};

class Writer {
public:
    std::vector<unsigned char> bytes;

    void u16(std::uint16_t v) {
        bytes.push_back(static_cast<unsigned char>(v >> 8));
        bytes.push_back(static_cast<unsigned char>(v));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v >> 16));
        u16(static_cast<std::uint16_t>(v));
    }
    // An IFD: its entries (in ascending tag order), then the offset of the next IFD, none.
    void ifd(std::initializer_list<Entry> entries) {
        u16(static_cast<std::uint16_t>(entries.size()));
        for (const Entry& e : entries) {
            u16(e.tag);
            u16(e.type);
            u32(e.count);
            // A SHORT that fits is kept in the field's first two bytes.
            if (e.type == kShort && e.count == 1) {
                u16(static_cast<std::uint16_t>(e.value));
                u16(0);
            } else {
                u32(e.value);
            }
        }
        u32(0);
    }
    std::uint32_t offset() const { return static_cast<std::uint32_t>(bytes.size() - kTiffStart); }
};

constexpr std::uint32_t ifdSize(std::size_t entries) { return static_cast<std::uint32_t>(2 + 12 * entries + 4); }

}  // namespace

std::vector<unsigned char> exifBody(const SYSTEMTIME& taken, int width, int height) {
    char date[kDateLength + 1];
    std::snprintf(date, sizeof date, "%04u:%02u:%02u %02u:%02u:%02u", unsigned{taken.wYear} % 10000,
                  unsigned{taken.wMonth} % 100, unsigned{taken.wDay} % 100, unsigned{taken.wHour} % 100,
                  unsigned{taken.wMinute} % 100, unsigned{taken.wSecond} % 100);

    // Laid out in this order: IFD0, its values, the Exif IFD, its values.
    constexpr std::size_t kIfd0Entries = 6, kExifEntries = 8;
    const std::uint32_t ifd0 = 8;
    const std::uint32_t xResolution = ifd0 + ifdSize(kIfd0Entries);
    const std::uint32_t yResolution = xResolution + 8;
    const std::uint32_t dateTime = yResolution + 8;
    const std::uint32_t exifIfd = dateTime + kDateLength;
    const std::uint32_t original = exifIfd + ifdSize(kExifEntries);
    const std::uint32_t digitized = original + kDateLength;

    Writer w;
    for (const char c : {'E', 'x', 'i', 'f', '\0', '\0'}) w.bytes.push_back(static_cast<unsigned char>(c));
    w.u16(0x4D4D);  // "MM": big-endian
    w.u16(42);
    w.u32(ifd0);
    w.ifd({{0x011A, kRational, 1, xResolution},  // XResolution
           {0x011B, kRational, 1, yResolution},  // YResolution
           {0x0128, kShort, 1, 2},               // ResolutionUnit: inches
           {0x0132, kAscii, kDateLength, dateTime},
           {0x0213, kShort, 1, 1},  // YCbCrPositioning: centred
           {0x8769, kLong, 1, exifIfd}});
    for (int i = 0; i < 2; ++i) {  // 72 / 1, each way
        w.u32(72);
        w.u32(1);
    }
    w.bytes.insert(w.bytes.end(), date, date + kDateLength);
    const auto exifVersion = static_cast<std::uint32_t>('0' << 24 | '2' << 16 | '3' << 8 | '2');
    // Y, Cb, Cr, then none; Flashpix format version "0100".
    constexpr std::uint32_t kComponentsYCbCr = 0x01020300;
    constexpr auto kFlashpixVersion = static_cast<std::uint32_t>('0' << 24 | '1' << 16 | '0' << 8 | '0');
    w.ifd({{0x9000, kUndefined, 4, exifVersion},
           {0x9003, kAscii, kDateLength, original},
           {0x9004, kAscii, kDateLength, digitized},
           {0x9101, kUndefined, 4, kComponentsYCbCr},
           {0xA000, kUndefined, 4, kFlashpixVersion},
           {0xA001, kShort, 1, 1},  // ColorSpace: sRGB
           {0xA002, kLong, 1, static_cast<std::uint32_t>(width)},
           {0xA003, kLong, 1, static_cast<std::uint32_t>(height)}});
    w.bytes.insert(w.bytes.end(), date, date + kDateLength);
    w.bytes.insert(w.bytes.end(), date, date + kDateLength);
    return std::move(w.bytes);
}

bool insertAfterJfifHeader(std::vector<unsigned char>& jpeg, const std::vector<unsigned char>& body) {
    // SOI, then APP0 with its length; the new segment goes after APP0's bytes.
    if (jpeg.size() < 6 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[2] != 0xFF || jpeg[3] != 0xE0) return false;
    const std::size_t app0End = 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
    const std::size_t length = body.size() + 2;
    if (app0End > jpeg.size() || length > 0xFFFF) return false;
    const unsigned char header[] = {0xFF, 0xE1, static_cast<unsigned char>(length >> 8),
                                    static_cast<unsigned char>(length)};
    const auto at =
        jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(app0End), std::begin(header), std::end(header));
    jpeg.insert(at + std::size(header), body.begin(), body.end());
    return true;
}

}  // namespace ijl
