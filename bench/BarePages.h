// The bare encode a page is measured against: the pixels a run handed the
// codec, compressed one page after the other by TurboJPEG alone (BGR,
// quality 90, 4:2:0, into memory), on the calling thread.
#pragma once

#include <cstddef>
#include <vector>

namespace app {
class Form1;
}

namespace bench_support {

// A page as the codec saw it: 24-bit, bottom-up rows of `stride` bytes.
struct BgrPage {
    int width = 0, height = 0, stride = 0;
    std::vector<unsigned char> bytes;
};

// The canvas's picture after a page is made is the page loaded back from
// its bitmap file: the pixels the run encodes. On the machine's thread.
BgrPage pixelsOf(const app::Form1& form);

struct BareCost {
    double seconds = 0;     // wall time
    double cpuSeconds = 0;  // the calling thread's CPU time (user and system)
    std::size_t bytes = 0;  // of all the JPEGs made
};

BareCost bareEncode(const std::vector<BgrPage>& pages);

// CPU seconds (user and system) of RUSAGE_SELF, RUSAGE_THREAD or
// RUSAGE_CHILDREN so far.
double cpuSeconds(int who);

}  // namespace bench_support
