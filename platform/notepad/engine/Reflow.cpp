#include "platform/notepad/engine/Reflow.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/notepad/engine/Decoder.h"
#include "platform/notepad/engine/LineShape.h"

namespace notepad {

namespace {

struct SampleLine {
    int ink = 0;  // characters up to the last that is not a space or tab; 0 for a blank line
    LineShape shape;
    int indent() const { return shape.indent(); }
    int hang() const { return shape.hang(); }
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
        line.shape.add(ch.codePoint);
        if (ch.codePoint == U' ' || ch.codePoint == U'\t') continue;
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
        if (l.ink > 0 && l.indent() <= kReflowDeepestMargin) ++indents[static_cast<std::size_t>(l.indent())];
    const auto most = std::max_element(indents.begin(), indents.end());  // the first of equals: the shallower
    const int margin = *most * 2 >= lengths.size() ? static_cast<int>(most - indents.begin()) : 0;

    const auto longLine = [&](const SampleLine& l) { return l.ink > 0 && l.ink >= full; };
    const auto deeper = [&](const SampleLine& l) { return l.indent() > margin && l.indent() <= kReflowDeepestBlock; };
    // A long line indented deeper than the margin, straight after a
    // shallower line or at the text's start, or a list item: followed by a
    // line of the same indent (the option descriptions of a manual page, a
    // list item's lines), or, straight after a shallower line, by one at the
    // margin (the first line of a paragraph; not when it is a list item's
    // second line). Other blocks after a blank line, as code is, tell
    // nothing.
    int sameIndent = 0, backToMargin = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const SampleLine& a = lines[i];
        const SampleLine& b = lines[i + 1];
        if (!longLine(a) || !deeper(a) || b.ink == 0) continue;
        const SampleLine* before = i > 0 ? &lines[i - 1] : nullptr;
        const bool afterShallower = before == nullptr || (before->ink > 0 && before->indent() < a.indent());
        if (!afterShallower && !a.shape.item()) continue;
        if (b.indent() == a.indent()) {
            ++sameIndent;
        } else if (afterShallower && b.indent() == margin && (before == nullptr || before->hang() != a.indent())) {
            ++backToMargin;
        }
    }
    const bool blocks = sameIndent > backToMargin;

    // A break joins after a long line, before one that starts with the
    // margin, a list item's hanging indent or, in indented blocks, the same
    // indent, and then a character that is not blank, unless that line
    // starts a list item.
    bool joins = false;
    for (std::size_t i = 0; i + 1 < lines.size() && !joins; ++i) {
        const SampleLine& a = lines[i];
        const SampleLine& b = lines[i + 1];
        const int at = b.indent();
        joins = longLine(a) && b.ink > 0 && !b.shape.item() && !a.shape.tableRow() && !b.shape.tableRow() &&
                ((at == margin && !(blocks && deeper(a))) || (at == a.hang() && at <= kReflowDeepestBlock) ||
                 (blocks && deeper(a) && at == a.indent()));
    }
    if (!joins) return {};
    return ReflowRules{usual, full, margin, blocks};
}

}  // namespace notepad
