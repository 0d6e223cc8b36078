// Places and sizes of a form are written in twips; the screen has 15 of
// them to a pixel.
#pragma once

namespace runtime {

constexpr int kTwipsPerPixel = 15;
constexpr int twips(int tw) { return tw / kTwipsPerPixel; }

}  // namespace runtime
