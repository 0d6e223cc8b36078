// A codec module that hands every call on to the real library and counts
// it, remembering what each read saw; a test may make one call give a code
// of its choosing instead. It carries the library's file name, in a folder
// of its own that a test mounts as the machine's system folder. The tests
// reach its state through the exported countingCodecState().
#pragma once

#include <cstdint>

namespace countingcodec {

struct Script {
    // Not 0: ijlInit gives this code and does nothing else.
    int initCode = 0;
    // Not 0: the parameter read (mode 0 or 1) gives this code without reading.
    int paramsCode = 0;
    // Not 0: the whole-picture read (mode 2 or 3) gives this code without decoding.
    int imageCode = 0;
};

// The record as one ijlRead found it on entry and left it.
struct ReadSeen {
    int mode = -1;
    int code = 0;
    const unsigned char* dibBytes = nullptr;
    std::int32_t dibWidth = 0;
    std::int32_t dibHeight = 0;
    std::int32_t dibPadBytes = 0;
    std::int32_t dibChannels = 0;
    std::int32_t dibColor = 0;
    std::int32_t jpgColor = 0;
    std::int32_t jpgSizeBytes = 0;
    const unsigned char* jpgBytes = nullptr;
    char jpgFile[512] = {};
    // After the call.
    std::int32_t jpgWidth = 0;
    std::int32_t jpgHeight = 0;
    std::int32_t jpgChannels = 0;
};

struct State {
    Script script;
    int initCalls = 0;
    int freeCalls = 0;
    int readCalls = 0;
    int writeCalls = 0;
    // ijlFree of a record that no ijlInit accepted, or one already freed.
    int deadFrees = 0;
    ReadSeen reads[4];  // the first four reads of the call
};

}  // namespace countingcodec

extern "C" countingcodec::State* countingCodecState();
