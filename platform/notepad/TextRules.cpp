#include "platform/notepad/TextRules.h"

namespace notepad {

TextRules::TextRules(const Document& document, const Settings& settings, std::string& error) {
    if (settings.reflow) reflow_ = reflowRulesFor(document);
    if (settings.hyphenate) hyphenator_ = PatternHyphenator::open(settings.hyphenationFolder, error);
}

}  // namespace notepad
