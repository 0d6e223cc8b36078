#include "platform/notepad/engine/Letters.h"

namespace notepad {

Script scriptOf(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return Script::Latin;
    // Latin-1 letters (not the multiplication and division signs) and Latin Extended-A.
    if (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) return Script::Latin;
    if (c >= 0x400 && c <= 0x4FF) return Script::Cyrillic;
    return Script::Other;
}

bool isLowercase(char32_t c) {
    if (c >= U'a' && c <= U'z') return true;
    if (c >= 0xDF && c <= 0xFF) return c != 0xF7;
    if (c >= 0x100 && c <= 0x17F) return c % 2 == 1;  // most of Extended-A pairs capital, small
    if (c >= 0x430 && c <= 0x45F) return true;
    if (c >= 0x460 && c <= 0x4FF) return c % 2 == 1;
    return false;
}

char32_t toLowercase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F && c % 2 == 0) return c + 1;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x460 && c <= 0x4FF && c % 2 == 0) return c + 1;
    return c;
}

}  // namespace notepad
