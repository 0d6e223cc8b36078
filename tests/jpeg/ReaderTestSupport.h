// Shared pieces of the reader tests: a machine whose message boxes are
// answered and remembered, the counting codec, portable pixmaps to hand to
// the command-line tools and to read their output, and the buffer's pixels
// top row first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dib/cDIBSection.h"
#include "tests/jpeg/CountingCodec.h"
#include "tests/jpeg/JpegTestSupport.h"

namespace jpegtest {

struct ShownBox {
    std::u16string caption;
    std::u16string text;
    UINT style = 0;
};

class ReaderTest : public JpegTest {
protected:
    ReaderTest();
    // The real library, reached through the counting module; resets its script and counts.
    void useCountingCodec();
    countingcodec::State& counting();

    std::vector<ShownBox> shown;
};

// A picture as the tools read and write it: top row first, 1 (grey) or 3
// (red, green, blue) bytes a pixel.
struct Pixmap {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> bytes;
};

// Colour: gradients crossed with sharp edges, so that chroma subsampling and
// the IDCT both have work to do. Grey: the same as one channel.
Pixmap testPixmap(int width, int height, int channels);
// P6 (3 channels) or P5 (1 channel), 8 bits.
void writePnm(const std::filesystem::path& path, const Pixmap& pixmap);
// Reads P5 or P6 as djpeg writes them; channels 0 when unreadable.
Pixmap readPnm(const std::filesystem::path& path);

// Runs a shell command; true when it exits with status 0.
bool runCommand(const std::string& command);
std::string quoted(const std::filesystem::path& path);

// The buffer's pixels, top row first, red, green, blue.
Pixmap bufferPixmap(const dib::cDIBSection& dib);

// Largest difference of any sample; a grey reference is compared with every
// one of the three bytes. -1 when the sizes differ.
int largestDifference(const Pixmap& decoded, const Pixmap& reference);

// JPEG data of a smooth picture, written by our own writer with the real codec.
std::vector<std::uint8_t> ownJpeg(int width, int height, int quality = 90);

}  // namespace jpegtest
