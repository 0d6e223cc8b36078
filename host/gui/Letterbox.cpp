/*
 * Scales the source into the output with integer arithmetic and maps output points back through
 * the centre of each pixel. A size of zero or less gives an empty box, and both mappings test for
 * one before they divide by its width or height.
 */
#include "host/gui/Letterbox.h"

#include <algorithm>
#include <cstdint>

namespace host::gui {

Letterbox fitLetterbox(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return Letterbox{};
    const std::int64_t sw = sourceWidth, sh = sourceHeight, ow = outputWidth, oh = outputHeight;
    Letterbox box;
    // Compares ow / sw with oh / sh without dividing. A 200x100 source in a 100x100 output gives
    // 10000 <= 20000, so the width decides: height (10000 + 100) / 200 = 50, y = 25.
    if (ow * sh <= oh * sw) {
        // Width decides: bars above and below.
        box.width = outputWidth;
        box.height = static_cast<int>(std::max<std::int64_t>(1, (ow * sh + sw / 2) / sw));
        box.y = (outputHeight - box.height) / 2;
    } else {
        box.height = outputHeight;
        box.width = static_cast<int>(std::max<std::int64_t>(1, (oh * sw + sh / 2) / sh));
        box.x = (outputWidth - box.width) / 2;
    }
    return box;
}

namespace {

// Source coordinate of an output pixel's centre along one axis; may fall outside.
int along(int output, int start, int length, int sourceLength) {
    const std::int64_t d = static_cast<std::int64_t>(output) - start;
    // Doubling keeps the half pixel whole: with 200 source pixels shown on 100, offset 0 gives 200
    // / 200 = 1.
    const std::int64_t num = (2 * d + 1) * sourceLength;
    const std::int64_t den = 2 * static_cast<std::int64_t>(length);
    // Floor division, so points left of the picture stay negative.
    return static_cast<int>(num >= 0 ? num / den : -((-num + den - 1) / den));
}

}  // namespace

std::optional<Point> toSource(const Letterbox& box, int sourceWidth, int sourceHeight, Point output) {
    if (box.width <= 0 || box.height <= 0) return std::nullopt;
    if (output.x < box.x || output.y < box.y || output.x >= box.x + box.width || output.y >= box.y + box.height)
        return std::nullopt;
    return toSourceClamped(box, sourceWidth, sourceHeight, output);
}

Point toSourceClamped(const Letterbox& box, int sourceWidth, int sourceHeight, Point output) {
    if (box.width <= 0 || box.height <= 0) return Point{};
    // The source must be at least 1x1, or the upper bounds fall below 0.
    return Point{std::clamp(along(output.x, box.x, box.width, sourceWidth), 0, sourceWidth - 1),
                 std::clamp(along(output.y, box.y, box.height, sourceHeight), 0, sourceHeight - 1)};
}

}  // namespace host::gui
