#include "platform/notepad/engine/CyrillicScore.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/notepad/engine/ByteTable.h"

namespace notepad {

namespace {

bool isAsciiLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Points a character read from a byte above 0x7F earns, in halves.
int points(char32_t c) {
    if ((c >= 0x0430 && c <= 0x044F) || c == 0x0451) return 2;  // а..я, ё
    if ((c >= 0x0410 && c <= 0x042F) || c == 0x0401) return 1;  // А..Я, Ё
    if (c >= 0x0400 && c <= 0x04FF) return -2;                  // other Cyrillic letters
    if (c < 0xA0 || c == 0xFFFD) return -10;                    // control codes, no character
    if (c >= 0x2500 && c <= 0x25FF) return -10;                 // box drawing and blocks
    if (c >= 0x00C0 && c <= 0x02FF) return -10;                 // Latin letters
    if (c >= 0x0370 && c <= 0x03FF) return -10;                 // Greek
    return 0;                                                   // punctuation and signs
}

struct Candidate {
    const char* name;
    const char* iconvName;
};
constexpr std::array<Candidate, 4> kCandidates = {{
    {"CP1251", nullptr},
    {"KOI8-R", "KOI8-R"},
    {"CP866", "CP866"},
    {"ISO-8859-5", "ISO-8859-5"},
}};

std::string canonical(const std::string& name) {
    std::string s;
    for (const char c : name)
        if (c != '-' && c != '_') s.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return s;
}

}  // namespace

bool highBytesFormWords(const std::uint8_t* data, std::size_t size) {
    std::size_t high = 0, besideLatin = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] < 0x80) continue;
        ++high;
        if ((i > 0 && isAsciiLetter(data[i - 1])) || (i + 1 < size && isAsciiLetter(data[i + 1]))) ++besideLatin;
    }
    return high > 0 && besideLatin * 2 < high;
}

std::string likeliestCyrillic(const std::uint8_t* data, std::size_t size) {
    std::size_t high = 0;
    for (std::size_t i = 0; i < size; ++i) high += data[i] >= 0x80;
    std::string best = kCandidates[0].name;
    long ansiScore = 0, bestScore = 0;
    for (const Candidate& c : kCandidates) {
        const auto table = c.iconvName == nullptr ? cp1251Table() : singleByteTable(c.iconvName);
        if (!table) continue;
        const ByteTable& chars = **table;
        long score = 0;
        for (std::size_t i = 0; i < size; ++i)
            if (data[i] >= 0x80) score += points(chars[data[i]]);
        if (c.iconvName == nullptr) {
            ansiScore = bestScore = score;
        } else if (score > bestScore) {
            best = c.name;
            bestScore = score;
        }
    }
    // Another encoding must read clearly better than the code page: the
    // right one reads about one point a letter more, so half a point a
    // letter, and two letters at the least, leave the near ties to CP1251.
    const long margin = std::max<long>(4, static_cast<long>(high / 2));
    return bestScore > ansiScore + margin ? best : std::string(kCandidates[0].name);
}

bool isRussianEncoding(const std::string& name) {
    const std::string key = canonical(name);
    return key == "KOI8R" || key == "CP866" || key == "IBM866" || key == "866" || key == "ISO88595" ||
           key == "CP1251" || key == "WINDOWS1251";
}

}  // namespace notepad
