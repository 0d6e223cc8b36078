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

// Decodes the JPEG file at sPath into dibImage, which is made anew at the
// picture's size once the header has been read (its previous picture is
// gone from then on, whatever follows). True when the whole picture has been decoded: rows bottom-up,
// blue, green, red, a grey picture as three equal bytes a pixel.
// A failure shows one message box (exclamation icon) and gives False:
//   "Failed to initialise the IJL library: <code>" - dibImage untouched;
//   "Failed to read JPG" (no JPEG, a missing file) - dibImage untouched;
//   "Cannot read Image Data from file." - dibImage has the new size.
// When Create refuses the size, False comes without a message and dibImage
// is Empty. Errors that are not the library's own still reach the caller:
// a library that cannot be loaded, or a picture so large that Create's size
// arithmetic overflows (error 6).
runtime::Boolean ReadJpegFile(dib::cDIBSection& dibImage, std::u16string sPath);

// The same for lDataSize bytes of JPEG data at lDataAddress, with the same
// messages; the library reads nothing outside those bytes.
runtime::Boolean ReadJpegBuffer(dib::cDIBSection& dibImage, const std::uint8_t* lDataAddress, std::int32_t lDataSize);

}  // namespace jpeg
