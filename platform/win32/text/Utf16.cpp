/*
 * Joins a surrogate pair into one code point, turns a lone surrogate into U+FFFD, and reports how
 * many units were used.
 */
#include "platform/win32/text/Utf16.h"

namespace win32::text {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
}  // namespace

Utf16Char decodeUtf16(std::u16string_view text, std::size_t pos) {
    const char16_t unit = text[pos];
    if (isHighSurrogate(unit)) {
        if (pos + 1 < text.size() && isLowSurrogate(text[pos + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[pos + 1]) - 0xDC00);
            return {cp, 2};
        }
        // Only the bad unit is consumed, so the next one is decoded by itself.
        return {kReplacement, 1};
    }
    if (isLowSurrogate(unit)) return {kReplacement, 1};
    return {unit, 1};
}

}  // namespace win32::text
