// JPEG data made and examined with plain libjpeg, apart from the module.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tests/ijl/TestPictures.h"

namespace ijltest {

enum class SampleColour { Colour, Grey, Cmyk };

struct SampleOptions {
    SampleColour colour = SampleColour::Colour;
    int lumaH = 2;  // luma sampling factors; chroma stays 1 × 1
    int lumaV = 2;
    bool progressive = false;
    int restartRows = 0;  // restart interval in MCU rows, 0 = none
    int quality = 90;
};

// Encodes the picture (grey takes the green byte, CMYK derives 4 channels).
std::vector<unsigned char> makeJpeg(const Picture& picture, const SampleOptions& options);

// What plain libjpeg sees in a stream's header; empty when it cannot read it.
struct PlainHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    bool jfif = false;
    std::vector<std::pair<int, int>> sampling;  // h, v factors per component
};
std::optional<PlainHeader> readPlainHeader(const std::vector<unsigned char>& jpeg);

// The marker codes of the segments from SOI up to and including SOS.
std::vector<unsigned char> headerMarkers(const std::vector<unsigned char>& jpeg);
// True when an APP0 segment carries the JFIF identifier.
bool hasJfifApp0(const std::vector<unsigned char>& jpeg);

constexpr unsigned char kSof0 = 0xC0;
constexpr unsigned char kSof2 = 0xC2;
constexpr unsigned char kSos = 0xDA;
constexpr unsigned char kApp0 = 0xE0;

}  // namespace ijltest
