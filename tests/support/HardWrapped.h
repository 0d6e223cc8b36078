// A hard-wrapped text as plain-text books are: paragraphs of random Russian
// and English words wrapped at a fixed number of characters, marked by
// blank lines or by an indent, some compound words cut after their hyphen.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

struct HardWrappedText {
    std::string text;                                  // UTF-8
    std::vector<std::vector<std::string>> paragraphs;  // the words a reader sees in each
};

// margin: what every line starts with (as in manual pages and guides); the
// indent that marks a paragraph comes after it. width counts it in.
inline HardWrappedText hardWrapped(unsigned seed, int width, int paragraphCount = 30, const std::string& margin = "") {
    std::mt19937 rng(seed);
    const std::vector<std::string> vocabulary = {"the", "reader",  "книга",     "слово", "went", "on",
                                                 "and", "длинное", "paragraph", "of",    "text", "что",
                                                 "it",  "was",     "night",     "снова"};
    // Characters, not bytes: a Cyrillic letter is one.
    auto chars = [](const std::string& s) {
        return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    HardWrappedText book;
    for (int p = 0; p < paragraphCount; ++p) {
        const bool indent = p % 3 == 1;
        if (p > 0 && !indent) book.text += "\n";
        std::vector<std::string> words;
        const int count = 20 + static_cast<int>(rng() % 60);
        const std::string start = margin + (indent ? "    " : "");
        std::string line = start;
        for (int w = 0; w < count; ++w) {
            std::string word = vocabulary[rng() % vocabulary.size()];
            if (rng() % 7 == 0) word += "-" + vocabulary[rng() % vocabulary.size()];
            words.push_back(word);
            const std::string gap = line == start ? "" : " ";
            if (chars(line) + chars(gap) + chars(word) <= width) {
                line += gap + word;
                continue;
            }
            // A compound word may be cut after its hyphen, as typesetters do.
            const std::size_t hyphen = word.find('-');
            if (hyphen != std::string::npos && chars(line) + 1 + chars(word.substr(0, hyphen + 1)) <= width) {
                book.text += line + gap + word.substr(0, hyphen + 1) + "\n";
                line = margin + word.substr(hyphen + 1);
            } else {
                book.text += line + "\n";
                line = margin + word;
            }
        }
        book.text += line + "\n";
        book.paragraphs.push_back(words);
    }
    return book;
}

}  // namespace testing_support
