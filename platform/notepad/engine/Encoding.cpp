#include "platform/notepad/engine/Encoding.h"

#include <algorithm>

#include "platform/notepad/engine/Utf8.h"

namespace notepad {

namespace {

bool startsWith(const std::uint8_t* data, std::uint64_t size, std::initializer_list<std::uint8_t> prefix) {
    return size >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data);
}

bool looksLikeUtf8(const std::uint8_t* data, std::uint64_t size) {
    const std::size_t window = static_cast<std::size_t>(std::min<std::uint64_t>(size, kSniffBytes));
    const bool cutByWindow = size > window;
    for (std::size_t pos = 0; pos < window;) {
        const Utf8Char ch = readUtf8(data + pos, window - pos);
        if (ch.status == Utf8Status::Ok) {
            pos += static_cast<std::size_t>(ch.length);
            continue;
        }
        return ch.status == Utf8Status::Truncated && cutByWindow;
    }
    return true;
}

}  // namespace

EncodingGuess detectEncoding(const std::uint8_t* data, std::uint64_t size) {
    if (startsWith(data, size, {0xEF, 0xBB, 0xBF})) return {Encoding::Utf8, 3};
    if (startsWith(data, size, {0xFF, 0xFE})) return {Encoding::Utf16Le, 2};
    if (startsWith(data, size, {0xFE, 0xFF})) return {Encoding::Utf16Be, 2};
    if (looksLikeUtf8(data, size)) return {Encoding::Utf8, 0};
    return {Encoding::Ansi1251, 0};
}

}  // namespace notepad
