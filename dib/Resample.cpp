// Resampling: a plain copy at the same size, otherwise bilinear
// interpolation computed on the pixel bytes.
//
// The output bytes depend on where values are stored: scale factors,
// positions and fractions are kept as 32-bit floats, blends and results as
// integers rounded half to even, and everything else is computed in double.
// This file is built without floating-point contraction, so no multiply-add
// is fused and each double step rounds on its own.
#include <cmath>
#include <cstdint>
#include <memory>

#include "dib/DibView.h"
#include "platform/runtime/Conversions.h"

namespace dib {

namespace {

// Stored in a 32-bit float: rounded to the nearest float.
float toSingle(double value) { return static_cast<float>(value); }

// Stored in an integer: rounded to the nearest, ties to even.
std::int32_t roundToInt32(double value) { return runtime::CLng(value); }

// The whole part, taken with floor.
std::int32_t wholePart(float value) { return runtime::CLng(std::floor(static_cast<double>(value))); }

std::int32_t blend(double first, double second, float weight) {
    const double w = static_cast<double>(weight);
    return roundToInt32(first * (1.0 - w) + second * w);
}

std::uint8_t clampToByte(std::int32_t value) {
    if (value < 0) return 0;
    if (value > 255) return 255;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::shared_ptr<cDIBSection> cDIBSection::Resample(std::int32_t lNewHeight, std::int32_t lNewWidth) {
    // A buffer that lost its section (ClearUp, a failed Create) still reports
    // a size, but has no pixels to give: no object, and nothing is made.
    if (bits_ == nullptr && (Width() != 0 || Height() != 0)) return nullptr;

    auto resampled = std::make_shared<cDIBSection>();
    if (resampled->Create(lNewWidth, lNewHeight) != runtime::True) return nullptr;
    if (lNewWidth == Width() && lNewHeight == Height()) {
        resampled->LoadPictureBlt(hdc_, 0, 0, -1, -1, SRCCOPY);
    } else {
        // An error inside leaves with the new buffer, which is released on the way.
        ResampleInto(*resampled);
    }
    return resampled;
}

void cDIBSection::ResampleInto(cDIBSection& cDibTo) {
    runtime::ByteGrid from;
    runtime::ByteGrid to;
    attachView(from, *this);
    attachView(to, cDibTo);

    const std::int32_t srcW = Width();
    const std::int32_t srcH = Height();
    const std::int32_t dstW = cDibTo.Width();
    const std::int32_t dstH = cDibTo.Height();
    // The divisor is the destination size, so the last destination pixel
    // falls short of the last source pixel.
    const float kx = toSingle(static_cast<double>(static_cast<std::int64_t>(srcW) - 1) / static_cast<double>(dstW));
    const float ky = toSingle(static_cast<double>(static_cast<std::int64_t>(srcH) - 1) / static_cast<double>(dstH));

    for (std::int32_t y = 0; y < dstH; ++y) {
        const float sy = toSingle(static_cast<double>(y) * static_cast<double>(ky));
        const std::int32_t iy = wholePart(sy);
        const float fy = toSingle(static_cast<double>(sy) - static_cast<double>(iy));
        for (std::int32_t x = 0; x < dstW; ++x) {
            const float sx = toSingle(static_cast<double>(x) * static_cast<double>(kx));
            const std::int32_t ix = wholePart(sx);
            const float fx = toSingle(static_cast<double>(sx) - static_cast<double>(ix));
            const std::int32_t col = 3 * ix;

            // All twelve neighbour bytes are read, whatever the weights,
            // before anything is written: a missing neighbour fails here.
            float top[6];
            float bottom[6];
            for (std::int32_t i = 0; i < 6; ++i) top[i] = from(col + i, iy);
            for (std::int32_t i = 0; i < 6; ++i) bottom[i] = from(col + i, iy + 1);

            std::uint8_t value[3];
            for (std::int32_t k = 0; k < 3; ++k) {
                const std::int32_t left = blend(top[k], bottom[k], fy);
                const std::int32_t right = blend(top[k + 3], bottom[k + 3], fy);
                value[k] = clampToByte(blend(left, right, fx));
            }
            to(3 * x, y) = value[0];
            to(3 * x + 1, y) = value[1];
            to(3 * x + 2, y) = value[2];
        }
    }

    from.detach();
    to.detach();
}

}  // namespace dib
