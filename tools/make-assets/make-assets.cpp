// make-assets: draws the canvas's initial picture and the window icon, then reads both back.
// Run:  cmake --build build --target assets   (builds this tool and runs it on the assets folder)
// Writes <assets>/canvas.jpg (320 x 240 colour, baseline, quality 90) and <assets>/folivex.ico
// (one 32 x 32 32-bit image); the assets folder defaults to ./assets when no argument is given.

// jpeglib.h uses size_t and FILE without including their headers.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Draws an open book and a green leaf from formulas, writes them as a JPEG and an icon, then reads
// both files back from disk and checks them. main runs makeCanvas and then makeIcon. drawCanvas
// and drawIcon go pixel by pixel and average what canvasSample and iconSample give for a grid of
// points inside each pixel. The JPEG goes through libjpeg, whose fatal errors are turned into
// messages by a long jump; the icon goes through ByteWriter and back through ByteReader. A failed
// step throws, and main prints the message; a file already written stays in place.
constexpr int kCanvasWidth = 320;
constexpr int kCanvasHeight = 240;
// The limit on the mean difference in makeCanvas is tied to this quality; a lower one loses more
// detail and may need a wider limit.
constexpr int kCanvasQuality = 90;
// Goes into single-byte fields of the icon directory. The leaf's coordinates and several check
// messages are fixed for 32, so changing this number alone does not scale the picture.
constexpr int kIconSize = 32;
// Both pictures are drawn with hard-edged shapes; averaging a grid of samples per pixel smooths the edges.
constexpr int kSubsamples = 4;

// Channels on a 0 to 255 scale, kept as doubles so that a sum of samples may pass 255 and rounding
// happens once, in toByte.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
};

// Gives a at t = 0 and b at t = 1. t is not limited here, so the caller keeps it in that range:
// 240 and 196 at t = 0.5 give 218.
Color mix(Color a, Color b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Color scale(Color c, double f) { return {c.r * f, c.g * f, c.b * f}; }

// The clamp comes before the cast because a larger value would wrap around: 300 would become 44.
// Halves round up, so 127.5 becomes 128.
std::uint8_t toByte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// Projects the point onto the line through a and b, with t as the share of the way from a to b.
// Holding t within 0 to 1 makes a point beyond an end measure to that end, which gives a drawn
// stroke round ends. A segment of no length leaves t at 0 and yields the distance to a.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((px - ax) * dx + (py - ay) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// ---------------------------------------------------------------- canvas picture

constexpr double kSpineX = 160;
// The width of one page, measured from the spine; the open book is twice as wide.
constexpr double kPageWidth = 92;
constexpr double kPageHeight = 104;

// Top edge of an open page: low at the spine, rising towards the outer edge, then falling off a little.
double pageTop(double t) { return 80 - 22 * t + 10 * t * t; }

// Measuring from the spine folds both pages onto one shape, so left and right mirror each other.
// The bottom edge is the top curve moved down by the page height: 80 to 184 at the spine, 68 to
// 172 at the outer edge. inset pulls in the top, bottom and outer edges but not the spine, so no
// rim appears between the pages.
bool insidePage(double x, double y, double inset) {
    const double offset = std::abs(x - kSpineX);
    if (offset > kPageWidth - inset) return false;
    const double top = pageTop(offset / kPageWidth);
    return y >= top + inset && y <= top + kPageHeight - inset;
}

// The page shape pushed 5 outwards and 7 below the bottom. The share is held at 1 so that the
// strip beyond the page keeps the height of the page's outer edge instead of following the curve
// further.
bool insideCover(double x, double y) {
    const double offset = std::abs(x - kSpineX);
    if (offset > kPageWidth + 5) return false;
    const double top = pageTop(std::min(offset / kPageWidth, 1.0));
    return y >= top + 3 && y <= top + kPageHeight + 7;
}

// Grey strokes in place of text lines; their lengths differ so the pages look written rather than ruled.
bool onTextStroke(double x, double y) {
    // Shares of the page width, with -1 for an empty row. A right-hand value is where the stroke
    // ends. A left-hand value sets a length counted inwards from 0.86: 0.55 gives 0.55 - 0.12 =
    // 0.43, so that stroke runs from 0.86 down to 0.43.
    constexpr std::array<double, 9> kLeftEnds{0.86, 0.86, 0.86, 0.55, -1, 0.86, 0.86, 0.86, 0.40};
    constexpr std::array<double, 9> kRightEnds{0.86, 0.86, 0.70, -1, 0.86, 0.86, 0.86, 0.86, 0.62};
    const double offset = x - kSpineX;
    const double t = std::abs(offset) / kPageWidth;
    // Keeps the strokes about 11 pixels clear of the spine on either side, since 0.12 * 92 is
    // 11.04.
    if (t < 0.12) return false;
    const double top = pageTop(t);
    const auto& ends = offset < 0 ? kLeftEnds : kRightEnds;
    for (std::size_t row = 0; row < ends.size(); ++row) {
        // Left page lines start at the outer edge and run inwards; right page lines run outwards.
        const bool withinLength = offset < 0 ? (t <= 0.86 && t >= 0.86 - (ends[row] - 0.12)) : (t <= ends[row]);
        if (ends[row] < 0 || !withinLength) continue;
        // Measured from the curved top edge, so the strokes bend with the page. The ninth row lies
        // 16 + 8 * 9.5 = 92 below the top, still inside the page height of 104.
        const double lineY = top + 16 + static_cast<double>(row) * 9.5;
        if (std::abs(y - lineY) <= 1.1) return true;
    }
    return false;
}

// A strip 8 wide that begins 6 above the page's lowest point, 184. canvasSample paints the pages
// later and hides that start, so the ribbon seems to come out from under them. The end lies at 206
// along the sides and 202 in the middle, which makes the notch.
bool insideRibbon(double x, double y) {
    const double bottom = pageTop(0) + kPageHeight;
    if (x < 168 || x > 176 || y < bottom - 6) return false;
    // A V-shaped notch cut into the ribbon's end.
    const double end = bottom + 22 - 4 * (1 - std::abs(x - 172) / 4);
    return y <= end;
}

// Sets colour only when it returns true, so the caller must not use it otherwise. The first shape
// that matches decides the colour.
bool onMotif(double x, double y, Color& colour) {
    // A band of small diamonds with dots between them along the bottom edge.
    constexpr double kBandY = 216;
    constexpr double kStep = 20;
    const double cell = std::floor(x / kStep);
    const double cx = cell * kStep + kStep / 2;
    // Adding the horizontal and vertical distances instead of taking the straight-line one makes
    // the shape a diamond. The colours alternate by cell: x = 30 falls in cell 1, centred at 30,
    // and takes the second colour.
    if (std::abs(x - cx) + std::abs(y - kBandY) <= 5) {
        colour = static_cast<long>(cell) % 2 == 0 ? Color{70, 132, 140} : Color{214, 160, 84};
        return true;
    }
    if (std::hypot(x - cell * kStep, y - kBandY) <= 1.4) {
        colour = {120, 150, 170};
        return true;
    }
    // Faint rings in the upper right corner, a sun behind thin cloud.
    const double ring = std::hypot(x - 276, y - 38);
    for (double radius : {10.0, 17.0, 24.0}) {
        if (std::abs(ring - radius) <= 0.9) {
            colour = {250, 236, 200};
            return true;
        }
    }
    if (ring <= 5) {
        colour = {250, 226, 170};
        return true;
    }
    return false;
}

// Layers are laid from back to front, and a later one tints or replaces what is there, so the
// sequence of these tests is the stacking: background, motif, shadow, cover, ribbon, pages.
Color canvasSample(double x, double y) {
    Color c = mix({240, 244, 247}, {196, 214, 229}, y / kCanvasHeight);

    Color motif;
    if (onMotif(x, y, motif)) c = mix(c, motif, 0.75);

    // Soft shadow below the book.
    const double sx = (x - kSpineX) / 112;
    const double sy = (y - 192) / 12;
    const double shadow = sx * sx + sy * sy;
    // The value runs from 0 at the centre of the ellipse to 1 at its rim, so the brightness rises
    // from 0.78 to 1. Squaring the remainder lets the shadow fade out without a visible edge: at
    // 0.5 the factor is already 0.945.
    if (shadow < 1) c = scale(c, 1 - 0.22 * (1 - shadow) * (1 - shadow));

    if (insideCover(x, y)) c = {42, 88, 104};
    if (insideRibbon(x, y)) c = {176, 58, 52};
    if (insidePage(x, y, 0)) {
        // Drives the darkening at the end of this block: the factor is 0.8 at the spine, about
        // 0.95 at a tenth of the page width, and close to 1 further out.
        const double t = std::abs(x - kSpineX) / kPageWidth;
        c = {251, 247, 237};
        // A point on the page but outside the inset shape is on its rim. This is tested before the
        // strokes, so the rim takes precedence.
        if (!insidePage(x, y, 0.9))
            c = {196, 186, 168};
        else if (onTextStroke(x, y))
            c = {166, 176, 190};
        // The paper darkens where it curves into the spine.
        c = scale(c, 1 - 0.2 * std::exp(-t * 14));
    }
    return c;
}

std::vector<std::uint8_t> drawCanvas() {
    // Rows run top down with three bytes per pixel and no padding, 320 * 240 * 3 = 230400 bytes,
    // which is the row layout encodeJpegFile steps through.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kCanvasWidth) * kCanvasHeight * 3);
    std::size_t at = 0;
    for (int py = 0; py < kCanvasHeight; ++py) {
        for (int px = 0; px < kCanvasWidth; ++px) {
            Color sum;
            for (int sy = 0; sy < kSubsamples; ++sy) {
                for (int sx = 0; sx < kSubsamples; ++sx) {
                    // The half step puts the samples at the centres of the sub-squares, 0.125,
                    // 0.375, 0.625 and 0.875, so they lie evenly about the pixel's middle.
                    const Color s = canvasSample(px + (sx + 0.5) / kSubsamples, py + (sy + 0.5) / kSubsamples);
                    sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b};
                }
            }
            const Color avg = scale(sum, 1.0 / (kSubsamples * kSubsamples));
            rgb[at++] = toByte(avg.r);
            rgb[at++] = toByte(avg.g);
            rgb[at++] = toByte(avg.b);
        }
    }
    return rgb;
}

// ---------------------------------------------------------------- JPEG through libjpeg

struct JpegErrorTrap {
    // Has to stay the first member: libjpeg is given only this part's address, and jpegFailed
    // casts it back to the whole trap.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default handler ends the process; jump back instead so the failure becomes a message.
[[noreturn]] void jpegFailed(j_common_ptr info) {
    auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    // Lands at the setjmp of the function that is using libjpeg, which then sees 1 and cleans up.
    // The message is formatted before the jump because the library object is destroyed after it.
    std::longjmp(trap->jump, 1);
}

// Only plain C objects live in these frames, so the long jump skips no destructor.
bool encodeJpegFile(const char* path, const std::uint8_t* rgb, int width, int height, int quality, char* error) {
    // Opened before any libjpeg object exists, so this failure has nothing else to release.
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::snprintf(error, JMSG_LENGTH_MAX, "cannot open the file for writing");
        return false;
    }
    jpeg_compress_struct info{};
    JpegErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jpegFailed;
    // Set before the first libjpeg call that can fail. The direct call gives 0 and carries on; a
    // jump returns here with 1. The file pointer is not changed after this point, so its value
    // still holds after the jump.
    if (setjmp(trap.jump)) {
        std::snprintf(error, JMSG_LENGTH_MAX, "%s", trap.message);
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also choose a
    // quality of their own, so the wanted quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const auto stride = static_cast<std::size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        // The row type is not const, although the compressor only reads from it.
        // jpeg_write_scanlines advances next_scanline, which both moves the row pointer and ends
        // the loop.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Asked before fclose, since the stream cannot be queried afterwards. In the test below fclose
    // stands first, so the file is closed whatever this found, and errors that appear only in the
    // last flush are caught too.
    const bool flushed = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !flushed) {
        std::snprintf(error, JMSG_LENGTH_MAX, "writing the file failed");
        return false;
    }
    return true;
}

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
    long warnings = 0;  // libjpeg decodes damaged data with warnings; for a file we just wrote any is a fault
    std::vector<std::uint8_t> rgb;
};

// Fills result step by step, so it is complete only when this returns true. On failure the reason
// is in error, which must hold JMSG_LENGTH_MAX characters.
bool decodeJpeg(const unsigned char* data, unsigned long size, DecodedJpeg* result, char* error) {
    jpeg_decompress_struct info{};
    JpegErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jpegFailed;
    if (setjmp(trap.jump)) {
        std::snprintf(error, JMSG_LENGTH_MAX, "%s", trap.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    result->progressive = info.progressive_mode != 0;
    result->colourSpace = info.jpeg_color_space;
    // Comes after jpeg_read_header, which picks an output colour space itself, and before
    // jpeg_start_decompress, which settles the size and component count used for the buffer.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    result->width = static_cast<int>(info.output_width);
    result->height = static_cast<int>(info.output_height);
    result->components = info.output_components;
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * info.output_components;
    result->rgb.resize(stride * info.output_height);
    // All rows must be read, because jpeg_finish_decompress treats an early end as an error.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = result->rgb.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    result->warnings = trap.manager.num_warnings;
    jpeg_destroy_decompress(&info);
    return true;
}

// Walks the marker segments up to the first scan and returns the frame marker (0xC0 for baseline).
int frameMarker(const std::vector<std::uint8_t>& bytes) {
    // Returns -1 when the data does not begin with the start-of-image marker, and likewise when
    // the walk finds no frame before the scan or runs out of data.
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return -1;
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const int marker = bytes[at + 1];
        if (marker == 0xDA) break;
        // Three codes in the range are not frames: 0xC4 holds Huffman tables, 0xC8 is reserved and
        // 0xCC sets arithmetic coding.
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) return marker;
        // The big-endian length counts its own two bytes but not the marker's two, so a length of
        // 16 moves on by 18.
        at += 2 + (static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
    return -1;
}

// ---------------------------------------------------------------- icon picture

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    // Zero means transparent, which drawIcon relies on for pixels that the picture does not touch.
    std::uint8_t a = 0;
};

// A leaf lying on the diagonal from the lower left (stalk) to the upper right (tip), in pixel units, y down.
constexpr double kLeafBaseX = 7;
constexpr double kLeafBaseY = 25;
constexpr double kLeafTipX = 29;
constexpr double kLeafTipY = 3;
constexpr double kLeafHalfWidth = 8.5;

struct LeafCoordinates {
    double along = 0;   // 0 at the base, 1 at the tip
    double across = 0;  // signed distance from the midrib
};

// The dot product over the squared length gives the share of the way to the tip, and the cross
// product over the length gives the distance from the midrib in pixels, positive towards the upper
// left. The point (18, 14) gives along = 0.5 and across = 0.
LeafCoordinates leafCoordinates(double x, double y) {
    const double dx = kLeafTipX - kLeafBaseX;
    const double dy = kLeafTipY - kLeafBaseY;
    const double length = std::hypot(dx, dy);
    const double px = x - kLeafBaseX;
    const double py = y - kLeafBaseY;
    return {(px * dx + py * dy) / (length * length), (px * dy - py * dx) / length};
}

// Zero at or beyond either end tells iconSample that the point is off the leaf. Halfway along,
// sine and taper are both 1, giving 8.5; at 0.25 the result is about 6.5 and at 0.75 about 5.6.
double leafHalfWidthAt(double along) {
    if (along <= 0 || along >= 1) return 0;
    // Fuller near the base than near the tip.
    return kLeafHalfWidth * std::sin(std::numbers::pi * along) * (1.15 - 0.3 * along);
}

bool iconSample(double x, double y, Color& colour) {
    const LeafCoordinates leaf = leafCoordinates(x, y);
    const double halfWidth = leafHalfWidthAt(leaf.along);
    if (halfWidth > 0 && std::abs(leaf.across) <= halfWidth) {
        // Shades from light at the lower right to dark at the upper left. The clamp is needed
        // because the leaf grows slightly wider than kLeafHalfWidth just below the middle.
        colour = mix({120, 190, 80}, {46, 128, 58}, std::clamp(0.5 + leaf.across / (2 * kLeafHalfWidth), 0.0, 1.0));
        if (std::abs(leaf.across) > halfWidth - 1.1) colour = {30, 88, 42};
        const bool midrib = std::abs(leaf.across) <= 0.6 && leaf.along < 0.92;
        bool sideVein = false;
        for (double start : {0.22, 0.42, 0.62}) {
            // The distance from the midrib that the vein should have here: 0.1 further along than
            // its start puts it 2.8 pixels out. Comparing with the absolute distance draws the
            // vein on both sides, and requiring a positive rise makes it lean towards the tip
            // only.
            const double rise = (leaf.along - start) * 28;
            if (rise > 0 && std::abs(std::abs(leaf.across) - rise) <= 0.55 && std::abs(leaf.across) < halfWidth - 1.6) {
                sideVein = true;
            }
        }
        if (midrib || sideVein) colour = {200, 232, 160};
        return true;
    }
    // The stalk starts one pixel inside the leaf so that no gap shows; the leaf was tested first
    // and covers that overlap.
    if (distanceToSegment(x, y, kLeafBaseX + 1, kLeafBaseY - 1, 2.5, 29.5) <= 1.1) {
        colour = {88, 70, 44};
        return true;
    }
    return false;
}

// Rows top-down, straight (not premultiplied) alpha.
std::vector<Rgba> drawIcon() {
    std::vector<Rgba> pixels(static_cast<std::size_t>(kIconSize) * kIconSize);
    for (int py = 0; py < kIconSize; ++py) {
        for (int px = 0; px < kIconSize; ++px) {
            Color sum;
            int covered = 0;
            for (int sy = 0; sy < kSubsamples; ++sy) {
                for (int sx = 0; sx < kSubsamples; ++sx) {
                    Color s;
                    if (iconSample(px + (sx + 0.5) / kSubsamples, py + (sy + 0.5) / kSubsamples, s)) {
                        sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b};
                        ++covered;
                    }
                }
            }
            Rgba& out = pixels[static_cast<std::size_t>(py) * kIconSize + px];
            if (covered == 0) continue;
            // Divides by the samples that hit and not by all 16, so an edge pixel keeps its full
            // colour and only its alpha falls. With 4 of 16 covered, alpha is 63.75, rounded to
            // 64.
            const Color avg = scale(sum, 1.0 / covered);
            out = {toByte(avg.r), toByte(avg.g), toByte(avg.b), toByte(255.0 * covered / (kSubsamples * kSubsamples))};
        }
    }
    return pixels;
}

// ---------------------------------------------------------------- icon file

class ByteWriter {
public:
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    // Icon and bitmap fields store the low byte first, so 0x1234 becomes 34 12. Shifting makes
    // this independent of the machine's own byte order.
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v & 0xFF));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

class ByteReader {
public:
    // Keeps a reference and no copy, so the vector has to outlive the reader.
    explicit ByteReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::uint8_t u8() {
        // All the wider reads come down to this one, so a truncated file ends in an exception
        // instead of a read past the end.
        if (at_ >= bytes_.size()) throw std::runtime_error("unexpected end of data at byte " + std::to_string(at_));
        return bytes_[at_++];
    }
    std::uint16_t u16() {
        // The low byte is read in its own statement because the operands of one expression may be
        // evaluated in either order, which could swap the two bytes.
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | u8() << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | static_cast<std::uint32_t>(u16()) << 16;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    // Does not check the position; a place past the end makes the next read throw.
    void seek(std::size_t to) { at_ = to; }
    std::size_t position() const { return at_; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

constexpr std::uint32_t kIconDirSize = 6;
constexpr std::uint32_t kIconDirEntrySize = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kIconPixelBytes = kIconSize * kIconSize * 4;
// One bit per pixel, each row padded to 32 bits: exactly 4 bytes for a 32-pixel row.
constexpr std::uint32_t kMaskRowBytes = (kIconSize + 31) / 32 * 4;
constexpr std::uint32_t kMaskBytes = kMaskRowBytes * kIconSize;
// 40 + 4096 + 128 = 4264 bytes, which with the 22 bytes of directory makes a file of 4286.
constexpr std::uint32_t kIconImageBytes = kInfoHeaderSize + kIconPixelBytes + kMaskBytes;

// Takes kIconSize * kIconSize pixels, top row first. Sizes and the offset are written from
// constants before the data, so a change to the layout has to change those constants as well;
// checkIcon reports a mismatch.
std::vector<std::uint8_t> encodeIcon(const std::vector<Rgba>& pixels) {
    ByteWriter w;
    // ICONDIR
    w.u16(0);  // reserved
    w.u16(1);  // resource type: icon
    w.u16(1);  // image count
    // ICONDIRENTRY
    w.u8(kIconSize);
    w.u8(kIconSize);
    w.u8(0);    // palette colours: none
    w.u8(0);    // reserved
    w.u16(1);   // planes
    w.u16(32);  // bits per pixel
    w.u32(kIconImageBytes);
    w.u32(kIconDirSize + kIconDirEntrySize);
    // BITMAPINFOHEADER; the height counts the colour rows and the mask rows together.
    w.u32(kInfoHeaderSize);
    w.i32(kIconSize);
    w.i32(kIconSize * 2);
    w.u16(1);
    w.u16(32);
    w.u32(0);  // BI_RGB
    w.u32(kIconPixelBytes + kMaskBytes);
    w.i32(0);
    w.i32(0);
    w.u32(0);
    w.u32(0);
    // A bitmap with a positive height is stored from the bottom row up, while drawIcon gives rows
    // from the top.
    for (int row = kIconSize - 1; row >= 0; --row) {
        for (int col = 0; col < kIconSize; ++col) {
            const Rgba& p = pixels[static_cast<std::size_t>(row) * kIconSize + col];
            // Colour bytes are stored as blue, green, red, alpha.
            w.u8(p.b);
            w.u8(p.g);
            w.u8(p.r);
            w.u8(p.a);
        }
    }
    // AND mask: a set bit leaves the background showing, for viewers that ignore the alpha channel.
    for (int row = kIconSize - 1; row >= 0; --row) {
        for (std::uint32_t byte = 0; byte < kMaskRowBytes; ++byte) {
            std::uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int col = static_cast<int>(byte) * 8 + bit;
                // The column test comes first so that padding bits never index the pixels. An
                // alpha below 128, less than half covered, counts as transparent.
                const bool transparent =
                    col >= kIconSize || pixels[static_cast<std::size_t>(row) * kIconSize + col].a < 128;
                // The highest bit is the leftmost pixel: column 0 sets 0x80 and column 7 sets
                // 0x01.
                if (transparent) bits = static_cast<std::uint8_t>(bits | 0x80 >> bit);
            }
            w.u8(bits);
        }
    }
    return w.bytes();
}

// Throwing makes a check stop at its first failure, so later steps may rely on what earlier ones
// established.
void expect(bool condition, const std::string& what) {
    if (!condition) throw std::runtime_error(what);
}

// Parses the icon file back field by field and checks it against what encodeIcon means to write.
std::string checkIcon(const std::vector<std::uint8_t>& bytes) {
    ByteReader r(bytes);
    expect(r.u16() == 0, "ICONDIR reserved field is not 0");
    expect(r.u16() == 1, "ICONDIR type is not 1 (icon)");
    const std::uint16_t count = r.u16();
    expect(count == 1, "ICONDIR holds " + std::to_string(count) + " images, expected 1");
    const int width = r.u8();
    const int height = r.u8();
    expect(width == kIconSize && height == kIconSize, "ICONDIRENTRY size is not 32 x 32");
    expect(r.u8() == 0 && r.u8() == 0, "ICONDIRENTRY colour count or reserved byte is not 0");
    expect(r.u16() == 1, "ICONDIRENTRY planes is not 1");
    const std::uint16_t bitCount = r.u16();
    expect(bitCount == 32, "ICONDIRENTRY bit count is not 32");
    const std::uint32_t imageBytes = r.u32();
    const std::uint32_t offset = r.u32();
    expect(offset == kIconDirSize + kIconDirEntrySize, "image offset is not right after the directory");
    // 22 + 4264 has to equal the file size, so neither missing nor extra bytes pass.
    expect(static_cast<std::size_t>(offset) + imageBytes == bytes.size(),
           "image size " + std::to_string(imageBytes) + " does not reach the end of the file");
    r.seek(offset);
    expect(r.u32() == kInfoHeaderSize, "BITMAPINFOHEADER size is not 40");
    const std::int32_t dibWidth = r.i32();
    const std::int32_t dibHeight = r.i32();
    expect(dibWidth == kIconSize && dibHeight == 2 * kIconSize, "DIB is not 32 wide and 64 high");
    expect(r.u16() == 1, "DIB planes is not 1");
    expect(r.u16() == 32, "DIB bit count is not 32");
    expect(r.u32() == 0, "DIB compression is not BI_RGB");
    const std::uint32_t sizeImage = r.u32();
    expect(sizeImage == kIconPixelBytes + kMaskBytes, "DIB image size does not cover pixels and mask");
    // Jumps over the last 16 header bytes, resolution and palette counts, which are not checked.
    r.seek(offset + kInfoHeaderSize);

    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(kIconSize) * kIconSize);
    int opaque = 0;
    int partial = 0;
    int clear = 0;
    for (int row = kIconSize - 1; row >= 0; --row) {
        for (int col = 0; col < kIconSize; ++col) {
            r.u8();
            r.u8();
            r.u8();
            const std::uint8_t a = r.u8();
            // Kept with the top row first, so the mask pass below can look a pixel up by the same
            // row and column.
            alpha[static_cast<std::size_t>(row) * kIconSize + col] = a;
            if (a == 255)
                ++opaque;
            else if (a == 0)
                ++clear;
            else
                ++partial;
        }
    }
    for (int row = kIconSize - 1; row >= 0; --row) {
        for (std::uint32_t byte = 0; byte < kMaskRowBytes; ++byte) {
            const std::uint8_t bits = r.u8();
            for (int bit = 0; bit < 8; ++bit) {
                const int col = static_cast<int>(byte) * 8 + bit;
                const bool masked = (bits & 0x80 >> bit) != 0;
                // col needs no limit here because four mask bytes give exactly 32 columns.
                const bool transparent = alpha[static_cast<std::size_t>(row) * kIconSize + col] < 128;
                expect(masked == transparent, "AND mask disagrees with alpha at column " + std::to_string(col) +
                                                  ", row " + std::to_string(row));
            }
        }
    }
    expect(r.position() == bytes.size(), "bytes left over after the AND mask");
    // A blank or completely filled picture would pass the field checks above, so both kinds of
    // pixel are required.
    expect(clear > 0 && opaque > 0, "icon has no transparent or no opaque pixels");

    return std::to_string(count) + " image, " + std::to_string(width) + " x " + std::to_string(height) + ", " +
           std::to_string(bitCount) + " bpp, DIB " + std::to_string(dibWidth) + " x " + std::to_string(dibHeight) +
           ", " + std::to_string(imageBytes) + " bytes at offset " + std::to_string(offset) + "; " +
           std::to_string(opaque) + " opaque, " + std::to_string(partial) + " partial, " + std::to_string(clear) +
           " transparent pixels; AND mask matches alpha";
}

// ---------------------------------------------------------------- files

void writeFile(const std::filesystem::path& path, const unsigned char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open " + path.string() + " for writing");
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed by hand because buffered bytes may fail only when flushed, and the destructor would
    // hide that from the check below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string() + " for reading");
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

void makeCanvas(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> rgb = drawCanvas();
    char error[JMSG_LENGTH_MAX] = {};
    if (!encodeJpegFile(path.string().c_str(), rgb.data(), kCanvasWidth, kCanvasHeight, kCanvasQuality, error)) {
        throw std::runtime_error("cannot write " + path.string() + ": " + error);
    }

    // Read back from disk, so the checks cover what was really stored and not the drawing in
    // memory.
    const std::vector<std::uint8_t> bytes = readFile(path);
    std::printf("%s: wrote %zu bytes\n", path.string().c_str(), bytes.size());
    DecodedJpeg decoded;
    if (!decodeJpeg(bytes.data(), bytes.size(), &decoded, error)) {
        throw std::runtime_error(path.string() + " does not decode: " + error);
    }
    // The size and component checks must come before the comparison further down, which indexes
    // the decoded bytes by the length of the drawing.
    expect(decoded.width == kCanvasWidth && decoded.height == kCanvasHeight,
           path.string() + " decodes to " + std::to_string(decoded.width) + " x " + std::to_string(decoded.height));
    expect(decoded.components == 3,
           path.string() + " decodes to " + std::to_string(decoded.components) + " components, expected 3");
    expect(decoded.warnings == 0, path.string() + " decodes with " + std::to_string(decoded.warnings) + " warnings");
    expect(decoded.colourSpace == JCS_YCbCr, path.string() + " is not stored as YCbCr colour");
    expect(!decoded.progressive, path.string() + " is progressive, expected baseline");
    // Asked separately because a file that is not progressive may still use another sequential
    // frame type, such as 0xC1.
    const int marker = frameMarker(bytes);
    expect(marker == 0xC0, path.string() + " frame marker is not SOF0 (baseline)");

    double differenceSum = 0;
    // Widened to int so that a negative difference survives until its absolute value is taken.
    for (std::size_t i = 0; i < rgb.size(); ++i) differenceSum += std::abs(int{rgb[i]} - int{decoded.rgb[i]});
    const double meanDifference = differenceSum / static_cast<double>(rgb.size());
    // Quality 90 keeps a smooth drawing within a couple of levels on average; more means a broken round trip.
    expect(meanDifference < 3.0,
           path.string() + " differs from the drawing by " + std::to_string(meanDifference) + " levels on average");
    std::printf("%s: decoded with libjpeg: %d x %d, %d components, YCbCr, SOF0 baseline, "
                "mean difference from the drawing %.2f levels\n",
                path.string().c_str(), decoded.width, decoded.height, decoded.components, meanDifference);
}

void makeIcon(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> encoded = encodeIcon(drawIcon());
    writeFile(path, encoded.data(), encoded.size());
    std::printf("%s: wrote %zu bytes\n", path.string().c_str(), encoded.size());
    const std::string summary = checkIcon(readFile(path));
    std::printf("%s: parsed back: %s\n", path.string().c_str(), summary.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with 2, a failed step with 1.
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [assets-folder]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argc == 2 ? argv[1] : "assets";
    try {
        std::error_code ec;
        // The overload with an error code does not throw, so a missing folder gets the message
        // below. The folder is not created.
        if (!std::filesystem::is_directory(folder, ec)) {
            throw std::runtime_error("assets folder " + folder.string() + " is missing or is not a folder");
        }
        makeCanvas(folder / "canvas.jpg");
        makeIcon(folder / "folivex.ico");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
