// Fitting the emulated screen into the host window with its aspect kept,
// and mapping host points back onto it.
#pragma once

#include <optional>

namespace host::gui {

struct Point {
    int x = 0;
    int y = 0;
};

// The picture's place inside the output area; bars fill the rest.
struct Letterbox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest picture of the source's aspect that fits the output, centred.
Letterbox fitLetterbox(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight);

// The source pixel under an output point, or nothing over a bar.
std::optional<Point> toSource(const Letterbox& box, int sourceWidth, int sourceHeight, Point output);

// As toSource, but a point over a bar goes to the nearest edge pixel.
Point toSourceClamped(const Letterbox& box, int sourceWidth, int sourceHeight, Point output);

}  // namespace host::gui
