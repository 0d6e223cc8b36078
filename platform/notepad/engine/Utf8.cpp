#include "platform/notepad/engine/Utf8.h"

namespace notepad {

Utf8Char readUtf8(const std::uint8_t* p, std::size_t available) {
    const std::uint8_t b0 = p[0];
    if (b0 < 0x80) return {Utf8Status::Ok, b0, 1};

    // Length and the allowed range of the second byte, by the lead byte;
    // the narrow ranges shut out overlong forms, surrogates and values
    // past U+10FFFF.
    int length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0Fu;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07u;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return {Utf8Status::Invalid, 0, 0};
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= available) return {Utf8Status::Truncated, 0, 0};
        const std::uint8_t b = p[i];
        const std::uint8_t lo = i == 1 ? low : 0x80;
        const std::uint8_t hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi) return {Utf8Status::Invalid, 0, 0};
        cp = (cp << 6) | (b & 0x3Fu);
    }
    return {Utf8Status::Ok, cp, length};
}

}  // namespace notepad
