// A decoded picture drawn again at another size.
#pragma once

#include "platform/runtime/ImageData.h"

namespace runtime {

// Bilinear, sampled at pixel centres; width and height of at least 1.
ImageData scaleImage(const ImageData& image, int width, int height);

}  // namespace runtime
