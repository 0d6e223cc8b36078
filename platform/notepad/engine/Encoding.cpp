#include "platform/notepad/engine/Encoding.h"

#include <uchardet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>

#include "platform/notepad/engine/CyrillicScore.h"
#include "platform/notepad/engine/Utf8.h"

namespace notepad {

namespace {

bool startsWith(const std::uint8_t* data, std::uint64_t size, std::initializer_list<std::uint8_t> prefix) {
    return size >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data);
}

std::size_t sniffed(std::uint64_t size) { return static_cast<std::size_t>(std::min<std::uint64_t>(size, kSniffBytes)); }

bool looksLikeUtf8(const std::uint8_t* data, std::uint64_t size) {
    const std::size_t window = sniffed(size);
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

// UTF-16 without a mark, as a text editor tells it: the characters of a
// text are mostly from one or two blocks, ASCII among them, so the high
// bytes are mostly zero or one other value, and the zero ones stand beside
// printable characters. A NUL code unit or an unpaired surrogate means it
// is not.
std::optional<Encoding> utf16WithoutMark(const std::uint8_t* data, std::uint64_t size) {
    const std::size_t units = sniffed(size) / 2;
    std::size_t zeroAt[2] = {0, 0};  // NUL bytes at even and at odd offsets
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint8_t a = data[2 * i], b = data[2 * i + 1];
        if (a == 0 && b == 0) return std::nullopt;
        zeroAt[0] += a == 0;
        zeroAt[1] += b == 0;
    }
    if ((zeroAt[0] > 0) == (zeroAt[1] > 0)) return std::nullopt;
    const bool little = zeroAt[1] > 0;
    const std::size_t ascii = little ? zeroAt[1] : zeroAt[0];
    // Two characters at the least; spaces alone are one in sixteen of a text.
    if (ascii < 2 || ascii * 16 < units) return std::nullopt;
    auto unitAt = [&](std::size_t i) {
        const std::uint8_t a = data[2 * i], b = data[2 * i + 1];
        return little ? static_cast<unsigned>(a | (b << 8)) : static_cast<unsigned>((a << 8) | b);
    };
    std::array<std::size_t, 256> highBytes{};
    std::size_t printable = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const unsigned u = unitAt(i);
        ++highBytes[u >> 8];
        if (u < 0x100) printable += u >= 0x20 || u == '\t' || u == '\n' || u == '\r';
        if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 == units) break;  // the pair may be cut by the window
            const unsigned low = unitAt(++i);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
        }
    }
    const std::size_t script = *std::max_element(highBytes.begin() + 1, highBytes.end());
    if ((highBytes[0] + script) * 10 < units * 9 || printable * 10 < ascii * 9) return std::nullopt;
    return little ? Encoding::Utf16Le : Encoding::Utf16Be;
}

// The detector is sure after a few lines, and a longer prefix only costs
// time (about 6 ms for 64 KiB, 3 ms for 16 KiB).
constexpr std::size_t kDetectorBytes = 16 * 1024;

// The charset detector's answer for the document's first bytes, or empty.
std::string detectorGuess(const std::uint8_t* data, std::uint64_t size) {
    struct Closer {
        void operator()(uchardet_t u) const { uchardet_delete(u); }
    };
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, Closer> detector(uchardet_new());
    if (!detector) return {};
    if (uchardet_handle_data(detector.get(), reinterpret_cast<const char*>(data),
                             std::min<std::size_t>(sniffed(size), kDetectorBytes)) != 0)
        return {};
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    return name != nullptr ? name : "";
}

// "koi8_r" and "KOI8-R" alike, for comparing names.
std::string canonical(const std::string& name) {
    std::string s;
    for (const char c : name)
        if (c != '-' && c != '_') s.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return s;
}

bool isCp1251(const std::string& key) { return key == "CP1251" || key == "WINDOWS1251" || key == "MSCYRL"; }

EncodingGuess ansi() { return {Encoding::Ansi1251, 0, "CP1251", cp1251Table()}; }

}  // namespace

EncodingGuess detectEncoding(const std::uint8_t* data, std::uint64_t size) {
    if (startsWith(data, size, {0xEF, 0xBB, 0xBF})) return {Encoding::Utf8, 3, "UTF-8", nullptr};
    if (startsWith(data, size, {0xFF, 0xFE})) return {Encoding::Utf16Le, 2, "UTF-16LE", nullptr};
    if (startsWith(data, size, {0xFE, 0xFF})) return {Encoding::Utf16Be, 2, "UTF-16BE", nullptr};
    if (const auto wide = utf16WithoutMark(data, size))
        return {*wide, 0, *wide == Encoding::Utf16Le ? "UTF-16LE" : "UTF-16BE", nullptr};
    if (looksLikeUtf8(data, size)) return {Encoding::Utf8, 0, "UTF-8", nullptr};
    // A NUL makes the document binary whatever it is; the detector has
    // nothing to say about it.
    if (std::find(data, data + sniffed(size), 0) != data + sniffed(size)) return ansi();
    std::string guess = detectorGuess(data, size);
    // The detector is sure of Russian once it names a Russian encoding; a
    // text whose high bytes make words of their own is Cyrillic whatever
    // else it says.
    if (!isRussianEncoding(guess) && highBytesFormWords(data, sniffed(size)))
        guess = likeliestCyrillic(data, sniffed(size));
    if (guess.empty() || isCp1251(canonical(guess))) return ansi();
    // Only a single-byte answer is taken: the detector's multi-byte ones
    // come from short or mixed texts more often than from real documents.
    if (auto table = singleByteTable(guess)) return {Encoding::SingleByte, 0, guess, std::move(*table)};
    return ansi();
}

win32::Result<EncodingGuess> namedEncoding(const std::string& name, const std::uint8_t* data, std::uint64_t size) {
    const std::string key = canonical(name);
    if (key == "UTF8")
        return EncodingGuess{Encoding::Utf8, startsWith(data, size, {0xEF, 0xBB, 0xBF}) ? 3u : 0u, "UTF-8", nullptr};
    // UTF-16 with no order said follows its mark, and is little-endian without one.
    const bool markLe = startsWith(data, size, {0xFF, 0xFE}), markBe = startsWith(data, size, {0xFE, 0xFF});
    if (key == "UTF16LE" || (key == "UTF16" && !markBe))
        return EncodingGuess{Encoding::Utf16Le, markLe ? 2u : 0u, "UTF-16LE", nullptr};
    if (key == "UTF16BE" || key == "UTF16")
        return EncodingGuess{Encoding::Utf16Be, markBe ? 2u : 0u, "UTF-16BE", nullptr};
    if (isCp1251(key)) return ansi();
    auto table = singleByteTable(name);
    if (!table) return win32::Failure{table.error()};
    return EncodingGuess{Encoding::SingleByte, 0, name, std::move(*table)};
}

}  // namespace notepad
