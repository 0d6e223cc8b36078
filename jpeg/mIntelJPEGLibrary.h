// Encoding and decoding a cDIBSection as JPEG through the codec library.
#pragma once

#include <cstdint>
#include <string>

#include "dib/cDIBSection.h"
#include "platform/runtime/Boolean.h"

namespace jpeg {

// The error number of every failed library call in the writers.
constexpr int kErrCodec = 26001;

// Writes the buffer as a JPEG file at sPath. A file already there is replaced
// and its creation, last-access and last-write times and its attributes pass
// to the new file. True on success; every failure raises a run-time error.
runtime::Boolean WriteJpegFile(dib::cDIBSection& dibImage, std::u16string sPath, std::int32_t lJpegQuality);

// Writes the buffer as JPEG data into the caller's block of lDataSize bytes at
// lDataAddress; lDataSize then holds the length written. On failure a
// run-time error is raised and lDataSize keeps its value.
runtime::Boolean WriteJpegBuffer(dib::cDIBSection& dibImage, std::uint8_t* lDataAddress, std::int32_t& lDataSize,
                                 std::int32_t lJpegQuality);

}  // namespace jpeg
