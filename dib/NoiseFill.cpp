// Noise fill: every pixel byte overwritten in place through a byte-grid view.
#include <cstdint>

#include "dib/DibView.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Random.h"

namespace dib {

namespace {

// A draw scaled to a byte: 0 only up to 0.5, 255 only above 254.5.
std::uint8_t drawByte() {
    return static_cast<std::uint8_t>(runtime::CLng(static_cast<double>(runtime::Rnd()) * 255.0));
}

}  // namespace

void cDIBSection::RandomiseBits(runtime::Boolean bGray) {
    runtime::ByteGrid bits;
    // A buffer whose section is gone keeps its size but has no memory to write.
    const bool holdsPixels = bits_ != nullptr;
    if (holdsPixels) attachView(bits, *this);
    runtime::Randomize(runtime::Timer());
    if (!holdsPixels) return;

    const std::int32_t lastColumn = runtime::checkedInt32((static_cast<std::int64_t>(Width()) - 1) * 3);
    const std::int32_t rows = Height();
    if (bGray != runtime::False) {
        // Memory row by memory row from the bottom, one draw per pixel.
        for (std::int32_t y = 0; y < rows; ++y) {
            for (std::int32_t x = 0; x <= lastColumn; x += 3) {
                const std::uint8_t v = drawByte();
                bits(x, y) = v;
                bits(x + 1, y) = v;
                bits(x + 2, y) = v;
            }
        }
    } else {
        // Pixel column by pixel column, each through all memory rows; blue
        // stays 0, green draws before red.
        for (std::int32_t x = 0; x <= lastColumn; x += 3) {
            for (std::int32_t y = 0; y < rows; ++y) {
                bits(x, y) = 0;
                bits(x + 1, y) = drawByte();
                bits(x + 2, y) = drawByte();
            }
        }
    }
    bits.detach();
}

}  // namespace dib
