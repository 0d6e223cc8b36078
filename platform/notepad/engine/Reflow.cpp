/*
 * Derives the join rules from a sample of line lengths: it decodes from the file's start up to the
 * line or byte limit, collects each non-blank line's length without trailing blanks, then takes a
 * percentile and tests how many lines cluster just below it.
 */
#include "platform/notepad/engine/Reflow.h"

#include <algorithm>
#include <vector>

#include "platform/notepad/engine/Decoder.h"

namespace notepad {

ReflowRules reflowRulesFor(const Document& document) {
    std::vector<int> lengths;
    Decoder decoder = Decoder::overFile(document, document.fileTextBegin());
    const std::uint64_t stop = document.fileTextBegin() + kReflowSampleBytes;
    int count = 0, ink = 0;
    DecodedChar ch{};
    bool ended = true;
    while (static_cast<int>(lengths.size()) < kReflowSampleLines && decoder.offset() < stop) {
        if (!decoder.next(ch)) break;
        ended = ch.codePoint == U'\n';
        if (ended) {
            if (ink > 0) lengths.push_back(ink);
            count = ink = 0;
            continue;
        }
        ++count;
        if (ch.codePoint != U' ' && ch.codePoint != U'\t') ink = count;
    }
    // The last line of a short file counts; one cut by the sample's end does not.
    if (!ended && decoder.atEnd() && ink > 0) lengths.push_back(ink);
    if (lengths.empty()) return {};
    std::sort(lengths.begin(), lengths.end());
    // The index stays below size() because an empty list was ruled out: 200 lengths give index
    // 180. A usual length of 72 then makes full 54.
    const int usual = lengths[lengths.size() * 9 / 10];
    const int full = usual * 3 / 4;
    const auto inBand = std::count_if(lengths.begin(), lengths.end(), [&](int n) { return n >= full && n <= usual; });
    if (static_cast<std::size_t>(inBand) * 3 < lengths.size()) return {};
    return ReflowRules{usual, full};
}

}  // namespace notepad
