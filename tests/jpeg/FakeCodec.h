// A stand-in for the codec library that the tests script: a module with the
// library's file name and calls, whose codes the test chooses and which
// remembers what each call was given. The tests reach its state through the
// exported fakeCodecState().
#pragma once

#include <cstdint>

namespace fakecodec {

struct Script {
    int initCode = 0;
    int writeCode = 0;
    // File mode: bytes written to JPGFile before ijlWrite returns (also on
    // failure, as a library that stops half-way would leave them).
    // Memory mode: the length reported back in JPGSizeBytes on success.
    int writeBytes = 0;
    // File mode: the written file is left read-only, so it cannot be reopened for writing.
    bool leaveReadOnly = false;
};

struct Seen {
    int initCalls = 0;
    int freeCalls = 0;
    int writeCalls = 0;
    int readCalls = 0;
    // ijlFree of a record that ijlInit never accepted or that was freed already.
    int deadFrees = 0;
    const void* initRecord = nullptr;
    const void* freedRecord = nullptr;

    // The record as the last ijlWrite saw it.
    int writeMode = -1;
    const unsigned char* dibBytes = nullptr;
    std::int32_t dibWidth = 0;
    std::int32_t dibHeight = 0;
    std::int32_t dibPadBytes = 0;
    std::int32_t dibChannels = 0;
    std::int32_t dibColor = 0;
    std::int32_t jpgWidth = 0;
    std::int32_t jpgHeight = 0;
    std::int32_t jquality = 0;
    std::int32_t jpgSizeBytes = 0;
    const unsigned char* jpgBytes = nullptr;
    bool jpgFileSet = false;
    char jpgFile[1024] = {};
};

struct State {
    Script script;
    Seen seen;
};

// What ijlInit leaves in the fields a caller may leave alone.
constexpr std::int32_t kInitChannels = 3;
constexpr std::int32_t kInitColorBgr = 1;
// Memory mode: what a failed write leaves in JPGSizeBytes, so a caller that
// copies it back on failure is caught.
constexpr std::int32_t kScribbledSize = 7;
// The byte the file mode writes.
constexpr unsigned char kFillByte = 0xC3;

}  // namespace fakecodec

extern "C" fakecodec::State* fakeCodecState();
