/*
 * CodePage converts through two iconv descriptors, one for each direction, opened by the
 * constructor and closed by the destructor. It handles ASCII itself and feeds the descriptors one
 * unit or byte at a time. The UTF-8 functions work out the bits by hand and keep no state. Both
 * kinds put a substitute where input cannot be converted and carry on, so one bad character does
 * not cost the rest of the text. Conversions through the same CodePage share its descriptors and
 * their state, so they must not run on two threads at once.
 */
#include "platform/win32/kernel/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace win32 {

namespace {

iconv_t asIconv(void* p) { return static_cast<iconv_t>(p); }

void* openOrThrow(const std::string& to, const std::string& from) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    // iconv_open reports failure as -1 cast to a descriptor, not as null, so a null test would
    // miss it.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("code page conversion " + from + " -> " + to + " is not available");
    return cd;
}

}  // namespace

CodePage::CodePage(unsigned ansiCodePage) : ansi_(ansiCodePage) {
    // The byte order is named in UTF-16LE so that iconv neither writes nor expects a byte order
    // mark; the units then match char16_t on a little-endian host.
    const std::string name = "CP" + std::to_string(ansiCodePage);
    toAnsi_ = openOrThrow(name, "UTF-16LE");
    fromAnsi_ = openOrThrow("UTF-16LE", name);
}

CodePage::~CodePage() {
    iconv_close(asIconv(toAnsi_));
    iconv_close(asIconv(fromAnsi_));
}

std::string CodePage::toAnsi(std::u16string_view text, bool* substituted) {
    if (substituted != nullptr) *substituted = false;
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char16_t unit = c;
        char* in = reinterpret_cast<char*>(&unit);
        std::size_t inLeft = 2;
        char buf[4];
        char* o = buf;
        std::size_t outLeft = sizeof buf;
        // Null buffers put the descriptor back in its initial state, so a character that failed
        // cannot affect the next one.
        iconv(asIconv(toAnsi_), nullptr, nullptr, nullptr, nullptr);
        if (iconv(asIconv(toAnsi_), &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) || o == buf) {
            out.push_back('?');
            if (substituted != nullptr) *substituted = true;
        } else {
            out.append(buf, static_cast<std::size_t>(o - buf));
        }
    }
    return out;
}

std::u16string CodePage::fromAnsi(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            continue;
        }
        char in1 = ch;
        char* in = &in1;
        std::size_t inLeft = 1;
        char16_t unit = 0;
        char* o = reinterpret_cast<char*>(&unit);
        std::size_t outLeft = 2;
        iconv(asIconv(fromAnsi_), nullptr, nullptr, nullptr, nullptr);
        // Success must fill exactly one UTF-16 unit. Each byte is converted alone, so this fits
        // code pages with one byte to a character.
        if (iconv(asIconv(fromAnsi_), &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 0) {
            out.push_back(u'\uFFFD');
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

// Expects a valid code point and does not test for surrogates; utf16ToUtf8() replaces lone ones
// before it calls.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // U+0416 takes this branch: its upper bits give D0 and its low six bits give 96.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The second half is then skipped,
            // or it would be taken for a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // These defaults stand unless a branch below accepts the sequence: a stray or cut-off byte
        // gives one U+FFFD and a step of one byte, so the loop always moves on.
        char32_t c = 0xFFFD;
        std::size_t len = 1;
        auto cont = [&](std::size_t k) {
            return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        };
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0 && b >= 0xC2 && cont(1)) {
            c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            len = 3;
            // Overlong forms and encoded surrogates have the right bit pattern but are invalid. E0
            // 80 80 would decode to 0; instead its three bytes are consumed together for a single
            // U+FFFD.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        } else if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            c = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
                (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            len = 4;
            if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
        }
        i += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

}  // namespace win32
