/*
 * Turns settings into one document's layout rules; reflow and hyphenation stay unset unless asked
 * for, and hyphenation also if its patterns fail to open.
 */
#include "platform/notepad/TextRules.h"

namespace notepad {

TextRules::TextRules(const Document& document, const Settings& settings) {
    pageBreaks_ = settings.pageBreaks;
    if (settings.reflow) reflow_ = reflowRulesFor(document);
    if (!settings.hyphenate) return;
    if (auto patterns = PatternHyphenator::open(settings.hyphenationFolder)) hyphenator_ = std::move(*patterns);
}

}  // namespace notepad
