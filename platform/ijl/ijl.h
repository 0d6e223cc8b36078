// Public interface of the JPEG codec library (ijl11.dll): one record per
// operation and four calls. A caller zeroes the record, calls ijlInit, sets
// the fields its operation needs, calls ijlRead or ijlWrite, then ijlFree.
#pragma once

#include <cstdint>

// Status of every call: 0 is success, each failure has its own negative code.
enum IjlStatus : std::int32_t {
    kIjlOk = 0,
    // The record pointer is null.
    kIjlNullRecord = -1,
    // The record was never given to ijlInit, or ijlFree has already released it.
    kIjlNotInitialised = -2,
    // The mode is not one of the IjlReadMode or IjlWriteMode values.
    kIjlInvalidMode = -3,
    // A pointer the mode needs (DIBBytes, JPGBytes, JPGFile) is null.
    kIjlNullPointer = -4,
    // A size field is out of range: DIBWidth <= 0, DIBHeight 0, DIBPadBytes < 0,
    // or JPGSizeBytes <= 0 for a read (< 0 for a write).
    kIjlInvalidSize = -5,
    // A format the library does not handle: DIBColor other than BGR, DIBChannels
    // other than 3, JPGColor other than YCbCr or grey for a read, a JPEG colour
    // space that cannot become BGR (CMYK, YCCK), or a side over 65500 pixels.
    kIjlUnsupported = -6,
    // jquality lies outside 1..100; it is rejected rather than clamped.
    kIjlInvalidQuality = -7,
    // Writing: JPGWidth/JPGHeight differ from DIBWidth/|DIBHeight|.
    // Reading a whole picture: DIBWidth/|DIBHeight| differ from the picture's size.
    kIjlSizeMismatch = -8,
    // Memory write: the JPEG data does not fit in JPGSizeBytes bytes.
    // JPGSizeBytes keeps its value; the block may hold a partial stream.
    kIjlBufferTooSmall = -9,
    // The file JPGFile cannot be opened (missing, missing folder, no access).
    kIjlCannotOpenFile = -10,
    // Reading the opened file failed.
    kIjlFileReadError = -11,
    // Writing or closing the new file failed; the partial file has been deleted.
    kIjlFileWriteError = -12,
    // The data is no JPEG, or its header is corrupt or cut short.
    kIjlInvalidJpeg = -13,
    // The header reads but the picture data is corrupt or truncated.
    kIjlCorruptData = -14,
    // Memory for the operation could not be allocated.
    kIjlOutOfMemory = -15,
    // The encoder stopped for a reason not covered above.
    kIjlEncoderFailed = -16,
};

// ijlRead modes.
enum IjlReadMode : std::int32_t {
    kIjlReadFileParams = 0,    // JPGFile: fill JPGWidth, JPGHeight, JPGChannels
    kIjlReadMemoryParams = 1,  // JPGBytes/JPGSizeBytes: the same
    kIjlReadFileImage = 2,     // JPGFile: decode the whole picture into DIBBytes
    kIjlReadMemoryImage = 3,   // JPGBytes/JPGSizeBytes: the same
};

// ijlWrite modes.
enum IjlWriteMode : std::int32_t {
    kIjlWriteFileImage = 8,    // encode DIBBytes into the file JPGFile
    kIjlWriteMemoryImage = 9,  // encode DIBBytes into JPGBytes, capacity JPGSizeBytes
};

// Colour values of DIBColor and JPGColor.
enum IjlColor : std::int32_t {
    kIjlColorBgr = 1,    // pixels: blue, green, red bytes (the only DIB format)
    kIjlColorYCbCr = 3,  // JPEG: colour
    kIjlColorGrey = 4,   // JPEG: one grey channel
};

constexpr std::int32_t kIjlDefaultQuality = 75;
constexpr int kIjlStateBytes = 20000;

// Pixel layout: DIBWidth x |DIBHeight| pixels, 3 bytes each (B, G, R), each row
// followed by DIBPadBytes bytes. A negative DIBHeight means the rows lie
// bottom-up in memory (row 0 in memory is the picture's bottom row).
//
// Writing always produces baseline JFIF, YCbCr with 4:2:0 chroma subsampling,
// at jquality on libjpeg's scale; JPGColor and JPGChannels are not used.
// Reading a whole picture decodes colour (JPGColor YCbCr) or grey (JPGColor
// grey, expanded to three equal bytes) and never touches the pad bytes.
struct JPEG_CORE_PROPERTIES {
    // The picture in memory.
    unsigned char* DIBBytes;
    std::int32_t DIBWidth;
    std::int32_t DIBHeight;
    std::int32_t DIBPadBytes;
    std::int32_t DIBChannels;  // ijlInit: 3
    std::int32_t DIBColor;     // ijlInit: kIjlColorBgr

    // The JPEG side. JPGFile is a path of the emulated machine in its ANSI
    // code page; file modes go through the machine's file functions.
    const char* JPGFile;
    unsigned char* JPGBytes;
    std::int32_t JPGSizeBytes;  // memory modes: data length or block capacity
    std::int32_t JPGWidth;
    std::int32_t JPGHeight;
    std::int32_t JPGChannels;  // ijlInit: 3
    std::int32_t JPGColor;     // ijlInit: kIjlColorYCbCr
    std::int32_t jquality;     // ijlInit: kIjlDefaultQuality

    // The library's own state; callers leave it alone.
    unsigned char jprops[kIjlStateBytes];
};

extern "C" {

// Sets every field to its initial value and marks the record as initialised.
[[gnu::visibility("default")]] int ijlInit(JPEG_CORE_PROPERTIES* record);
// Releases the record; a second call fails with kIjlNotInitialised.
[[gnu::visibility("default")]] int ijlFree(JPEG_CORE_PROPERTIES* record);
// mode: an IjlReadMode value.
[[gnu::visibility("default")]] int ijlRead(JPEG_CORE_PROPERTIES* record, int mode);
// mode: an IjlWriteMode value.
[[gnu::visibility("default")]] int ijlWrite(JPEG_CORE_PROPERTIES* record, int mode);
}
