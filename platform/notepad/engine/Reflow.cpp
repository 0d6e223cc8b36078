#include "platform/notepad/engine/Reflow.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/notepad/engine/Decoder.h"

namespace notepad {

namespace {

struct SampleLine {
    int ink = 0;     // characters up to the last that is not a space or tab; 0 for a blank line
    int indent = 0;  // spaces and tabs before the first other character
};

}  // namespace

ReflowRules reflowRulesFor(const Document& document) {
    // The sample's lines in order, blank ones too, for which breaks would join.
    std::vector<SampleLine> lines;
    std::vector<int> lengths;
    Decoder decoder = Decoder::overFile(document, document.fileTextBegin());
    const std::uint64_t stop = document.fileTextBegin() + kReflowSampleBytes;
    int count = 0;
    SampleLine line;
    DecodedChar ch{};
    bool ended = true;
    auto endLine = [&] {
        lines.push_back(line);
        if (line.ink > 0) lengths.push_back(line.ink);
        count = 0;
        line = {};
    };
    while (static_cast<int>(lengths.size()) < kReflowSampleLines && decoder.offset() < stop) {
        if (!decoder.next(ch)) break;
        ended = ch.codePoint == U'\n';
        if (ended) {
            endLine();
            continue;
        }
        ++count;
        if (ch.codePoint == U' ' || ch.codePoint == U'\t') continue;
        if (line.ink == 0) line.indent = count - 1;
        line.ink = count;
    }
    // The last line of a short file counts; one cut by the sample's end does not.
    if (!ended && decoder.atEnd() && line.ink > 0) endLine();
    if (lengths.empty()) return {};
    std::sort(lengths.begin(), lengths.end());
    const int usual = lengths[lengths.size() * 9 / 10];
    const int full = usual * 3 / 4;
    const auto inBand = std::count_if(lengths.begin(), lengths.end(), [&](int n) { return n >= full && n <= usual; });
    if (static_cast<std::size_t>(inBand) * 3 < lengths.size()) return {};

    std::array<std::size_t, kReflowDeepestMargin + 1> indents{};
    for (const SampleLine& l : lines)
        if (l.ink > 0 && l.indent <= kReflowDeepestMargin) ++indents[static_cast<std::size_t>(l.indent)];
    const auto most = std::max_element(indents.begin(), indents.end());  // the first of equals: the shallower
    const int margin = *most * 2 >= lengths.size() ? static_cast<int>(most - indents.begin()) : 0;

    // A break joins after a line of at least `full` characters, before one
    // that starts with the margin and then a character that is not blank.
    bool joins = false;
    for (std::size_t i = 0; i + 1 < lines.size() && !joins; ++i)
        joins = lines[i].ink > 0 && lines[i].ink >= full && lines[i + 1].ink > 0 && lines[i + 1].indent == margin;
    if (!joins) return {};
    return ReflowRules{usual, full, margin};
}

}  // namespace notepad
