// A cover picture from arbitrary bytes, decoded as a book's cover is: its
// pixels or a failure that says why, never a crash, a read outside the data
// or a picture past the bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/books/CoverDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto picture = host::books::decodeCover(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!picture) {
        if (picture.error().empty()) __builtin_trap();  // a failure always says why
        return 0;
    }
    const auto pixels = static_cast<std::uint64_t>(picture->width) * static_cast<std::uint64_t>(picture->height);
    if (picture->width <= 0 || picture->height <= 0 || pixels > host::books::kCoverPixels ||
        picture->rgb.size() != pixels * 3)
        __builtin_trap();
    return 0;
}
