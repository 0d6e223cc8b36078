// Baseline JFIF encoding of a BGR picture: YCbCr, 4:2:0, libjpeg's quality
// scale (1..100). Works on memory only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ijl/BgrPicture.h"
#include "platform/ijl/ijl.h"

namespace ijl {

// Encodes into the caller's block of `capacity` bytes, never writing past it.
// On success `length` is the number of bytes of JPEG data; when the data does
// not fit the result is kIjlBufferTooSmall and `length` is left alone.
IjlStatus encodeIntoBlock(const BgrPicture& picture, int quality, unsigned char* block, std::size_t capacity,
                          std::size_t& length);

// Encodes into `out`, which grows as needed and ends up holding exactly the data.
IjlStatus encodeToBuffer(const BgrPicture& picture, int quality, std::vector<unsigned char>& out);

// A picture already converted the way the encoder converts it: Y at full
// size, Cb and Cr halved each way, each plane top-down. Width and height
// are multiples of 16.
struct YccPlanes {
    unsigned char* y = nullptr;
    unsigned char* cb = nullptr;
    unsigned char* cr = nullptr;
    int width = 0;
    int height = 0;
    std::size_t yStride = 0;
    std::size_t cStride = 0;
};

// A compression from planes that can be set up before its planes come:
// made, described and started (its headers written) for one size and
// quality, so that only the planes are left to compress. It gives the data
// encodeToBuffer gives for the picture the planes were converted from. One
// thread at a time.
class PlanesCompression {
public:
    PlanesCompression();
    ~PlanesCompression();
    PlanesCompression(const PlanesCompression&) = delete;
    PlanesCompression& operator=(const PlanesCompression&) = delete;

    // Sets up a compression of width x height at `quality` in place of any
    // set up before; false when there can be none.
    bool prepare(int width, int height, int quality);
    bool preparedFor(int width, int height, int quality) const;
    // Compresses the planes into `out` with the compression set up for
    // their size and quality, or a new one; none is set up afterwards.
    // `bandReady(n)` waits for the n-th 16 rows (8 of each chroma plane) to
    // be converted, false when they never will be.
    IjlStatus compress(const YccPlanes& planes, int quality, const std::function<bool(int band)>& bandReady,
                       std::vector<unsigned char>& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ijl
