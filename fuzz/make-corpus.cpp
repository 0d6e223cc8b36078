// make-corpus: writes the fuzzers' seed files: small JPEGs in every coding
// form (cjpeg, from pictures drawn here) and small Windows bitmaps in every
// form the picture loader reads (written here).
// Run:  cmake --build build --target corpus   (builds this tool and runs it on fuzz/corpus)
// Needs cjpeg (package libjpeg-turbo-progs).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rgb {
    std::uint8_t r, g, b;
};

// Red rises from left to right and green from top to bottom, while blue switches between 200 and
// 30 in blocks 3 pixels wide and 2 high, so even a tiny picture has both slopes and hard edges. At
// width 16, x = 15 gives red 15 * 255 / 15 = 255; green ends at 40 + 170 = 210, so both fit a
// byte.
Rgb colourAt(int x, int y, int width, int height) {
    // A side of one pixel divides by 1 instead of 0: the single pixel of a 1x1 picture gets red 0
    // and green 40.
    const int w = width > 1 ? width - 1 : 1;
    const int h = height > 1 ? height - 1 : 1;
    const bool edge = (x / 3 + y / 2) % 2 == 0;
    return Rgb{static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(40 + y * 170 / h),
               static_cast<std::uint8_t>(edge ? 200 : 30)};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends. jpeg()
// needs that, as cjpeg opens the file by name right afterwards. Binary mode keeps the bytes as
// they are.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writePnm(const fs::path& path, int width, int height, bool grey) {
    // The header is text and ends with a single newline after the largest sample value, 255; the
    // samples follow at once, one byte each.
    std::string header = (grey ? "P5\n" : "P6\n") + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = colourAt(x, y, width, height);
            if (grey) {
                // The weights add up to 10, so the result stays within a byte: the top left pixel
                // (0, 40, 200) becomes (0 + 200 + 400) / 10 = 60.
                bytes.push_back(static_cast<std::uint8_t>((c.r * 3 + c.g * 5 + c.b * 2) / 10));
            } else {
                bytes.insert(bytes.end(), {c.r, c.g, c.b});
            }
        }
    writeBytes(path, bytes);
}

// Draws the picture into a temporary file, has cjpeg turn it into `name`.jpg in `out`, then
// removes the temporary file. `options` goes into the command unquoted so that the shell splits it
// into separate arguments; the paths are quoted and may hold spaces.
void jpeg(const fs::path& out, const std::string& name, int width, int height, bool grey, const std::string& options) {
    const fs::path source = fs::temp_directory_path() / (name + (grey ? ".pgm" : ".ppm"));
    writePnm(source, width, height, grey);
    const std::string command = "cjpeg -quality 85 " + options + " -outfile '" + (out / (name + ".jpg")).string() +
                                "' '" + source.string() + "'";
    // One failed picture ends the whole tool with status 1, so the build target fails too instead
    // of leaving a partial corpus unnoticed. The source picture stays behind then, and the printed
    // command can be run again by hand.
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    fs::remove(source);
}

// Bitmap fields are stored low byte first, whatever the host's byte order: put32 of 40 appends 28
// 00 00 00 in hex. put16 keeps the low 16 bits.
void put16(std::vector<std::uint8_t>& v, unsigned x) { v.insert(v.end(), {std::uint8_t(x), std::uint8_t(x >> 8)}); }
void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.insert(v.end(), {std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(x >> 16), std::uint8_t(x >> 24)});
}

// An uncompressed bitmap of 1, 4, 8, 24 or 32 bits a pixel; a negative height is top-down.
std::vector<std::uint8_t> bitmap(int width, int height, int bits) {
    const int rows = height < 0 ? -height : height;
    // Up to 8 bits a pixel is an index and needs a full palette: 2, 16 or 256 entries. At 24 and
    // 32 bits the pixels hold their own colours and there is no palette.
    const int colours = bits <= 8 ? 1 << bits : 0;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes for 15 of pixels.
    const std::uint32_t stride = ((static_cast<std::uint32_t>(width) * bits + 31) / 32) * 4;
    // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes for each
    // palette entry: at 54 for 24 bits, at 54 + 1024 = 1078 for 8 bits.
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(colours);
    std::vector<std::uint8_t> v;
    v.insert(v.end(), {'B', 'M'});
    put32(v, offset + stride * rows);
    put32(v, 0);
    put32(v, offset);
    put32(v, 40);
    put32(v, static_cast<std::uint32_t>(width));
    // The height as given, not `rows`: the cast keeps the sign's bits, so -2 is stored as FE FF FF
    // FF and read back as top-down.
    put32(v, static_cast<std::uint32_t>(height));
    put16(v, 1);
    put16(v, static_cast<unsigned>(bits));
    put32(v, 0);  // uncompressed
    put32(v, stride * rows);
    put32(v, 2835);
    put32(v, 2835);
    put32(v, static_cast<std::uint32_t>(colours));
    put32(v, 0);
    for (int i = 0; i < colours; ++i) {
        // Spreads the levels over 0 to 255: 16 colours go up in steps of 17. The entry's bytes are
        // blue, green, red and a zero.
        const int level = colours > 1 ? i * 255 / (colours - 1) : 0;
        v.insert(v.end(), {std::uint8_t(255 - level), std::uint8_t(level), std::uint8_t(level / 2), 0});
    }
    for (int r = 0; r < rows; ++r) {
        // The row must start as zeros: the 1 and 4 bit cases OR their pixels into shared bytes,
        // and the padding is left untouched.
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            const Rgb c = colourAt(x, r, width, rows);
            switch (bits) {
            case 1:
                // The leftmost pixel takes the highest bit, so x = 8 is bit 7 of the second byte.
                row[x / 8] |= static_cast<std::uint8_t>(((x + r) & 1) << (7 - x % 8));
                break;
            case 4:
                // Two pixels share a byte, the even one in the upper half.
                row[x / 2] |= static_cast<std::uint8_t>(((x + r) & 15) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(x * 16 + r);
                break;
            case 24:
                row[x * 3] = c.b, row[x * 3 + 1] = c.g, row[x * 3 + 2] = c.r;
                break;
            case 32:
                row[x * 4] = c.b, row[x * 4 + 1] = c.g, row[x * 4 + 2] = c.r, row[x * 4 + 3] = 0xFF;
                break;
            }
        }
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? argv[1] : "corpus";
    const fs::path jpegs = root / "fuzz_read_jpeg_buffer";
    const fs::path pictures = root / "fuzz_load_picture";
    fs::create_directories(jpegs);
    fs::create_directories(pictures);

    jpeg(jpegs, "baseline-420-16x16", 16, 16, false, "-sample 2x2");
    // Neither side fills whole coding units: with 2x1 sampling a unit is 16x8 pixels, so 17x9
    // takes four, three of them partly outside the picture. "1B" puts a restart marker after each
    // unit but the last.
    jpeg(jpegs, "baseline-422-17x9-restarts", 17, 9, false, "-sample 2x1 -restart 1B");
    jpeg(jpegs, "baseline-444-9x7", 9, 7, false, "-sample 1x1");
    jpeg(jpegs, "progressive-420-16x8", 16, 8, false, "-sample 2x2 -progressive");
    jpeg(jpegs, "grey-8x8", 8, 8, true, "");
    jpeg(jpegs, "grey-progressive-11x5", 11, 5, true, "-progressive");
    jpeg(jpegs, "baseline-1x1", 1, 1, false, "");

    writeBytes(pictures / "bottom-up-24-5x3.bmp", bitmap(5, 3, 24));
    writeBytes(pictures / "top-down-24-4x2.bmp", bitmap(4, -2, 24));
    writeBytes(pictures / "bottom-up-32-3x3.bmp", bitmap(3, 3, 32));
    writeBytes(pictures / "palette-8-6x2.bmp", bitmap(6, 2, 8));
    writeBytes(pictures / "palette-4-7x3.bmp", bitmap(7, 3, 4));
    writeBytes(pictures / "palette-1-9x2.bmp", bitmap(9, 2, 1));
    jpeg(pictures, "baseline-420-12x10", 12, 10, false, "-sample 2x2");
    jpeg(pictures, "progressive-grey-6x6", 6, 6, true, "-progressive");
    return 0;
}
