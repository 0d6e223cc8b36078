/*
 * Splits text at line breaks into paragraphs and fills lines word by word, measuring each
 * candidate line whole in the DC's font. A word that does not fit ends the current line; if it is
 * too wide by itself it is cut, and its remainder starts the next line.
 */
#include "platform/win32/user/TextWrap.h"

#include <algorithm>
#include <utility>

#include "platform/win32/gdi32.h"

namespace win32 {

int textExtent(HDC dc, std::u16string_view text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

std::vector<std::u16string> wrapText(HDC dc, std::u16string_view text, int maxWidth) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        std::u16string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
        std::u16string line;
        std::size_t pos = 0;
        while (pos < paragraph.size()) {
            if (paragraph[pos] == u' ') {
                ++pos;
                continue;
            }
            const std::size_t wordEnd = std::min(paragraph.find(u' ', pos), paragraph.size());
            std::u16string word(paragraph.substr(pos, wordEnd - pos));
            pos = wordEnd;
            std::u16string candidate = line.empty() ? word : line + u' ' + word;
            if (textExtent(dc, candidate) <= maxWidth) {
                line = std::move(candidate);
                continue;
            }
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            while (word.size() > 1 && textExtent(dc, word) > maxWidth) {
                int fit = 0;
                SIZE size{};
                GetTextExtentExPointW(dc, word.c_str(), static_cast<int>(word.size()), maxWidth, &fit, nullptr, &size);
                // At least one character goes into each piece, so the loop ends even when maxWidth
                // is too narrow for any glyph.
                const std::size_t cut =
                    static_cast<std::size_t>(std::clamp<int>(fit, 1, static_cast<int>(word.size())));
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            line = std::move(word);
        }
        // Pushed even when empty, so a blank paragraph keeps its line: "a\n" gives "a" and "", and
        // empty text gives one empty line.
        lines.push_back(std::move(line));
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace win32
