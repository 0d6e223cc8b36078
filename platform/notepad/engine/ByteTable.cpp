/*
 * Turns an encoding name into a table of 256 characters by passing each byte value alone through
 * iconv. An encoding in which some byte only begins a sequence is refused, as is one that moves
 * the line breaks. Finished tables are kept under their name for the life of the process and
 * shared between callers. The code page 1251 table is built apart from these, without iconv, and
 * so cannot fail.
 */
#include "platform/notepad/engine/ByteTable.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/notepad/engine/Cp1251.h"

namespace notepad {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

enum class ByteResult { Character, NoCharacter, LongerSequence };

// One byte through iconv, from its initial state.
ByteResult convertByte(iconv_t cd, std::uint8_t byte, char32_t& out) {
    // Clears shift state left by the byte before, so the result does not depend on the order of
    // calls.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(byte);
    unsigned char units[16] = {};
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(units);
    std::size_t inLeft = 1, outLeft = sizeof units;
    const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // EINVAL means the input ended inside a sequence, which rules out the whole encoding; other
    // errors concern this byte alone.
    if (r == static_cast<std::size_t>(-1))
        return errno == EINVAL ? ByteResult::LongerSequence : ByteResult::NoCharacter;
    // A byte that made more than one character (a base letter and a
    // combining mark) is not one character either; the first one is kept.
    if (sizeof units - outLeft < 4) return ByteResult::NoCharacter;
    // UTF-32LE puts the lowest byte first: 36 04 00 00 becomes U+0436.
    out = static_cast<char32_t>(units[0] | (units[1] << 8) | (units[2] << 16) | (units[3] << 24));
    return ByteResult::Character;
}

win32::Result<std::shared_ptr<const ByteTable>> buildTable(const std::string& name) {
    const iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return win32::Failure{"iconv knows no encoding named '" + name + "'"};
    auto table = std::make_shared<ByteTable>();
    for (int b = 0; b < 256; ++b) {
        char32_t c = kReplacement;
        const ByteResult r = convertByte(cd, static_cast<std::uint8_t>(b), c);
        if (r == ByteResult::LongerSequence) {
            iconv_close(cd);
            return win32::Failure{"'" + name +
                                  "' is not a single-byte encoding (folivex reads UTF-8, UTF-16 and single-byte "
                                  "encodings)"};
        }
        (*table)[static_cast<std::size_t>(b)] = r == ByteResult::Character ? c : kReplacement;
    }
    iconv_close(cd);
    if ((*table)[0x0A] != U'\n' || (*table)[0x0D] != U'\r')
        return win32::Failure{"'" + name + "' does not keep line breaks as the bytes 0x0A and 0x0D"};
    return table;
}

}  // namespace

win32::Result<std::shared_ptr<const ByteTable>> singleByteTable(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const ByteTable>> built;
    // Held while a table is built too, so two threads asking for one name do not build it twice.
    std::lock_guard lock(mutex);
    if (auto it = built.find(name); it != built.end()) return it->second;
    auto table = buildTable(name);
    // Failures are not kept, so a refused name is tried again at the next call.
    if (table) built.emplace(name, *table);
    return table;
}

const std::shared_ptr<const ByteTable>& cp1251Table() {
    static const std::shared_ptr<const ByteTable> table = [] {
        auto t = std::make_shared<ByteTable>();
        for (int b = 0; b < 256; ++b) (*t)[static_cast<std::size_t>(b)] = cp1251ToUnicode(static_cast<std::uint8_t>(b));
        return t;
    }();
    return table;
}

}  // namespace notepad
