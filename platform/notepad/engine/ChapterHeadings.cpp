#include "platform/notepad/engine/ChapterHeadings.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/notepad/engine/Letters.h"

namespace notepad {

namespace {

enum class Follows {
    Number,   // a number: "Глава 5", "CHAPTER XII", "Часть вторая", "Part Two"
    Nothing,  // the word alone: "Пролог", "Epilogue"
};

struct HeadingPattern {
    std::u32string_view word;  // in small letters
    Follows follows;
};

// Every heading the text is cut at.
constexpr HeadingPattern kHeadings[] = {
    {U"глава", Follows::Number},        {U"часть", Follows::Number},         {U"chapter", Follows::Number},
    {U"part", Follows::Number},         {U"пролог", Follows::Nothing},       {U"эпилог", Follows::Nothing},
    {U"prologue", Follows::Nothing},    {U"epilogue", Follows::Nothing},     {U"предисловие", Follows::Nothing},
    {U"послесловие", Follows::Nothing}, {U"introduction", Follows::Nothing},
};

// Numbers in words, as chapters and parts are counted ("Часть вторая",
// "Глава двадцать первая", "Part Twenty-One"), in small letters.
constexpr std::u32string_view kNumberWords[] = {
    U"первая",        U"вторая",        U"третья",        U"четвертая",   U"четвёртая",    U"пятая",
    U"шестая",        U"седьмая",       U"восьмая",       U"девятая",     U"десятая",      U"одиннадцатая",
    U"двенадцатая",   U"тринадцатая",   U"четырнадцатая", U"пятнадцатая", U"шестнадцатая", U"семнадцатая",
    U"восемнадцатая", U"девятнадцатая", U"двадцатая",     U"тридцатая",   U"двадцать",     U"тридцать",
    U"сорок",         U"one",           U"two",           U"three",       U"four",         U"five",
    U"six",           U"seven",         U"eight",         U"nine",        U"ten",          U"eleven",
    U"twelve",        U"thirteen",      U"fourteen",      U"fifteen",     U"sixteen",      U"seventeen",
    U"eighteen",      U"nineteen",      U"twenty",        U"thirty",      U"forty",        U"fifty",
    U"first",         U"second",        U"third",         U"fourth",      U"fifth",        U"sixth",
    U"seventh",       U"eighth",        U"ninth",         U"tenth",
};

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isRoman(char32_t c) { return std::u32string_view(U"IVXLCDM").find(c) != std::u32string_view::npos; }

std::u32string lowered(std::u32string_view s) {
    std::u32string out;
    for (char32_t c : s) out.push_back(toLowercase(c));
    return out;
}

// The word at the front of s (letters only), taken off it.
std::u32string_view takeWord(std::u32string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && isLetter(s[n])) ++n;
    const std::u32string_view word = s.substr(0, n);
    s.remove_prefix(n);
    return word;
}

void skipSpaces(std::u32string_view& s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
}

bool isNumberWord(std::u32string_view word) {
    const std::u32string small = lowered(word);
    return std::find(std::begin(kNumberWords), std::end(kNumberWords), small) != std::end(kNumberWords);
}

// A number at the front of s: figures, Roman numerals in capitals, or up to
// three number words joined by spaces or hyphens. Taken off s.
bool takeNumber(std::u32string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && isDigit(s[n])) ++n;
    if (n > 0) {
        s.remove_prefix(n);
        return n <= 4 && (s.empty() || !isLetter(s.front()));
    }
    while (n < s.size() && isRoman(s[n])) ++n;
    if (n > 0 && (n == s.size() || !isLetter(s[n]))) {
        s.remove_prefix(n);
        return n <= 8;
    }
    std::u32string_view rest = s;
    int words = 0;
    while (words < 3) {
        std::u32string_view after = rest;
        const std::u32string_view word = takeWord(after);
        if (word.empty() || !isNumberWord(word)) break;
        ++words;
        rest = after;
        s = rest;
        if (rest.size() < 2 || (rest.front() != U'-' && rest.front() != U' ') || !isLetter(rest[1])) break;
        rest.remove_prefix(1);
    }
    return words > 0;
}

// What may follow the heading's word and number: nothing, closing
// punctuation, or a title after a separator.
bool endsAHeading(std::u32string_view rest) {
    skipSpaces(rest);
    if (rest.empty()) return true;
    if (rest.front() == U'.' || rest.front() == U':') {
        rest.remove_prefix(1);
        skipSpaces(rest);
        return true;
    }
    // "Глава 1 — Начало", "Chapter 1 - The Start".
    return rest.front() == U'\u2014' || rest.front() == U'\u2013' || rest.front() == U'-';
}

}  // namespace

bool readsAsChapterHeading(std::u32string_view line) {
    skipSpaces(line);
    while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
    if (line.empty() || line.size() > kLongestChapterHeading) return false;
    // Written as a heading: its first letter a capital.
    if (!isLetter(line.front()) || isLowercase(line.front())) return false;
    const std::u32string word = lowered(takeWord(line));
    for (const HeadingPattern& p : kHeadings) {
        if (p.word != word) continue;
        if (p.follows == Follows::Number) {
            skipSpaces(line);
            if (!takeNumber(line)) return false;
        }
        return endsAHeading(line);
    }
    return false;
}

}  // namespace notepad
