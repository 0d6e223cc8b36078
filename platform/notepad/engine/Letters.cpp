#include "platform/notepad/engine/Letters.h"

namespace notepad {

namespace {

// In Latin Extended-A and the Cyrillic supplement letters come in pairs,
// capital first; in these stretches the pairs start one code point later.
bool capitalIsOdd(char32_t c) {
    return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE);
}

// Small letters of those blocks with no capital beside them.
bool unpairedSmall(char32_t c) { return c == 0x138 || c == 0x149 || c == 0x17F || c == 0x4CF; }

// Letters of the blocks that pair, without the signs and marks among them.
bool inPairedBlock(char32_t c) {
    return (c >= 0x100 && c <= 0x17F) || (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4FF);
}

bool pairedCapital(char32_t c) {
    const bool paired = inPairedBlock(c);
    if (!paired || unpairedSmall(c) || c == 0x130 || c == 0x178 || c == 0x4C0) return false;
    return (c % 2 == 1) == capitalIsOdd(c);
}

}  // namespace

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
    if (c >= 0x430 && c <= 0x45F) return true;
    if (unpairedSmall(c)) return true;
    return inPairedBlock(c) && c != 0x130 && c != 0x178 && c != 0x4C0 && !pairedCapital(c);
}

char32_t toLowercase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c == 0x130) return U'i';
    if (c == 0x178) return 0xFF;
    if (c == 0x4C0) return 0x4CF;
    if (pairedCapital(c)) return c + 1;
    return c;
}

}  // namespace notepad
