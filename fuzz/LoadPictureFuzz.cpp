// Loading a picture from arbitrary file contents, as the page conversion
// loads each page back: a picture or a run-time error (481 for content that
// is no picture), never a crash or a read outside the data.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/FuzzMachine.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzMachine machine;
    try {
        const runtime::Picture picture = runtime::LoadPictureData(std::span<const unsigned char>(data, size));
        if (picture && picture->width() <= 0) __builtin_trap();  // a picture always has a size
    } catch (const runtime::RuntimeError&) {}
    return 0;
}
