/*
 * Finds where a word may be broken, using libhyphen with one pattern dictionary for Russian and
 * one for English. Both dictionaries are loaded together or not at all, and the finished object
 * owns them until it is destroyed. For a word, the script of its first letter picks the
 * dictionary; the word is then put in lower case, encoded as the pattern file expects and given to
 * the library, whose marks come back as character counts. A word that cannot be handled gets no
 * break points rather than an error.
 */
#include "platform/notepad/Hyphenation.h"

#include <hyphen.h>

#include <cstring>
#include <filesystem>

#include "platform/notepad/engine/Letters.h"

namespace notepad {

namespace {

// KOI8-R's small Cyrillic letters from 0xC0 on, the order some pattern files use.
constexpr char16_t kKoi8Small[] = u"юабцдефгхийклмнопярстужвьызшэщчъ";
// This letter lies outside the run of 32 that starts at 0xC0, so encodeFor treats it separately.
constexpr unsigned char kKoi8SmallYo = 0xA3;

// Writes one to three bytes, enough for codes up to 0xFFFF. U+0436 becomes 0xD0 0xB6.
void appendUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The word in the pattern file's encoding, with the characters each byte
// ends: false when the file's encoding cannot hold it.
bool encodeFor(const HyphenDict& dict, std::u32string_view word, std::string& bytes, std::vector<int>& charsEnded) {
    const bool koi8 = dict.utf8 == 0 && std::strcmp(dict.cset, "KOI8-R") == 0;
    // Of the one-byte encodings only KOI8-R is known here; a dictionary in another one yields no
    // breaks.
    if (dict.utf8 == 0 && !koi8) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char32_t c = word[i];
        if (koi8) {
            if (c == 0x451) {
                bytes.push_back(static_cast<char>(kKoi8SmallYo));
            } else {
                const char16_t* at = std::char_traits<char16_t>::find(kKoi8Small, 32, static_cast<char16_t>(c));
                // The search compares only the low 16 bits, so a larger code could match by
                // chance; the range test rules that out. A letter at index 1 becomes byte 0xC1.
                if (c > 0xFFFF || at == nullptr) return false;
                bytes.push_back(static_cast<char>(0xC0 + (at - kKoi8Small)));
            }
        } else {
            appendUtf8(bytes, c);
        }
        // Bytes inside a character keep 0 and its last byte gets the number of characters so far.
        // Two Cyrillic letters give 0, 1, 0, 2 in UTF-8 and 1, 2 in KOI8-R.
        charsEnded.resize(bytes.size(), 0);
        charsEnded.back() = static_cast<int>(i + 1);
    }
    return true;
}

}  // namespace

win32::Result<std::unique_ptr<PatternHyphenator>> PatternHyphenator::open(const std::string& folder) {
    auto load = [&](const char* name) -> win32::Result<HyphenDict*> {
        const std::string path = (std::filesystem::path(folder) / name).string();
        std::error_code ec;
        // The error code overload keeps a missing or unreadable path from throwing; it ends as the
        // failure below.
        HyphenDict* dict = std::filesystem::is_regular_file(path, ec) ? hnj_hyphen_load(path.c_str()) : nullptr;
        if (dict == nullptr) return win32::Failure{"cannot load the hyphenation patterns " + path};
        return dict;
    };
    const win32::Result<HyphenDict*> russian = load(kRussianPatterns);
    if (!russian) return win32::Failure{russian.error()};
    const win32::Result<HyphenDict*> english = load(kEnglishPatterns);
    if (!english) {
        // No object owns the Russian dictionary yet, so it is freed by hand.
        hnj_hyphen_free(*russian);
        return win32::Failure{english.error()};
    }
    // The constructor is private, which rules out make_unique. From here on the destructor frees
    // both dictionaries.
    return std::unique_ptr<PatternHyphenator>(new PatternHyphenator(*russian, *english));
}

PatternHyphenator::~PatternHyphenator() {
    hnj_hyphen_free(russian_);
    hnj_hyphen_free(english_);
}

std::vector<int> PatternHyphenator::breakPoints(std::u32string_view word) {
    std::vector<int> points;
    if (word.empty()) return points;
    const Script script = scriptOf(word.front());
    HyphenDict* dict = script == Script::Cyrillic ? russian_ : script == Script::Latin ? english_ : nullptr;
    if (dict == nullptr) return points;
    std::u32string lower;
    for (char32_t c : word) {
        // One character of another script, such as a letter from the other alphabet, rules out the
        // whole word.
        if (scriptOf(c) != script) return points;
        // Pattern letters are small ones, and the KOI8-R table has no capitals at all.
        lower.push_back(toLowercase(c));
    }
    std::string bytes;
    std::vector<int> charsEnded;
    if (!encodeFor(*dict, lower, bytes, charsEnded)) return points;
    // libhyphen asks for five bytes more than the word's length in this buffer.
    std::vector<char> hyphens(bytes.size() + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int size = static_cast<int>(bytes.size());
    // The four 2s keep at least two characters on each side of a break, at the word's ends and at
    // the joints of compounds.
    const bool failed =
        hnj_hyphen_hyphenate3(dict, bytes.c_str(), size, hyphens.data(), nullptr, &rep, &pos, &cut, 2, 2, 2, 2) != 0;
    if (rep != nullptr) {
        // Breaks that change the word's letters: not used, only freed.
        for (int i = 0; i < size; ++i) std::free(rep[i]);
        std::free(rep);
        std::free(pos);
        std::free(cut);
        return points;
    }
    if (failed) return points;
    // An odd mark allows a break after that byte; the last byte is left out, as nothing follows
    // it. In a four-letter KOI8-R word, an odd mark at index 1 gives break point 2.
    for (int i = 0; i + 1 < size; ++i) {
        const int chars = charsEnded[static_cast<std::size_t>(i)];
        if ((hyphens[static_cast<std::size_t>(i)] & 1) != 0 && chars > 0 && chars < static_cast<int>(word.size()))
            points.push_back(chars);
    }
    return points;
}

}  // namespace notepad

// GCC says AddressSanitizer with a macro, clang with a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLIVEX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(FOLIVEX_ADDRESS_SANITIZER)
// libhyphen loses a few bytes of every pattern file it loads, which no call
// of its own frees: not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libhyphen.so\n"; }
#endif
