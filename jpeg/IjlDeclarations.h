// Our declarations of the codec library's record and calls, as the system
// sees them across the module boundary. The record must match the library's
// field for field; tests/jpeg checks every offset against the library's own
// header.
#pragma once

#include <cstdint>

namespace jpeg {

// One record per JPEG operation: all zeros before ijlInit, released with
// ijlFree after a successful ijlInit.
struct JPEG_CORE_PROPERTIES {
    // The picture in memory: 3 bytes a pixel (blue, green, red), each row
    // followed by DIBPadBytes bytes; a negative DIBHeight means bottom-up.
    unsigned char* DIBBytes;
    std::int32_t DIBWidth;
    std::int32_t DIBHeight;
    std::int32_t DIBPadBytes;
    std::int32_t DIBChannels;
    std::int32_t DIBColor;

    // The JPEG side: a file path (NUL-terminated, ANSI code page) or a
    // memory block and its length.
    const char* JPGFile;
    unsigned char* JPGBytes;
    std::int32_t JPGSizeBytes;
    std::int32_t JPGWidth;
    std::int32_t JPGHeight;
    std::int32_t JPGChannels;
    std::int32_t JPGColor;
    std::int32_t jquality;

    // The library's own state, never touched here.
    unsigned char jprops[20000];
};

// ijlRead modes.
constexpr std::int32_t kReadFileParams = 0;
constexpr std::int32_t kReadMemoryParams = 1;
constexpr std::int32_t kReadFileImage = 2;
constexpr std::int32_t kReadMemoryImage = 3;
// ijlWrite modes.
constexpr std::int32_t kWriteFileImage = 8;
constexpr std::int32_t kWriteMemoryImage = 9;

// JPGColor values a reader sets.
constexpr std::int32_t kJpegColorYCbCr = 3;
constexpr std::int32_t kJpegColorGrey = 4;

// The four calls; each returns 0 on success.
using IjlRecordCall = int (*)(JPEG_CORE_PROPERTIES* record);
using IjlModeCall = int (*)(JPEG_CORE_PROPERTIES* record, int mode);

}  // namespace jpeg
