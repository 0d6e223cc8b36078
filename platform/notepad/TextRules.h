// What the Notepad stand-in's layout follows besides the font, made from
// its settings for one document: Notepad's window and the page count use
// the same, so they agree.
#pragma once

#include <memory>
#include <optional>

#include "platform/notepad/Hyphenation.h"
#include "platform/notepad/NotepadSettings.h"
#include "platform/notepad/engine/TextLayout.h"

namespace notepad {

class TextRules {
public:
    // With hyphenation asked for but its patterns missing, the text is laid
    // out without it, as Notepad's window and the page count both do; the
    // host tells why before a run.
    TextRules(const Document& document, const Settings& settings);

    LayoutRules layoutRules() const {
        return LayoutRules{reflow_ ? &*reflow_ : nullptr, hyphenator_.get(), pageBreaks_};
    }

private:
    std::optional<ReflowRules> reflow_;
    std::unique_ptr<PatternHyphenator> hyphenator_;
    bool pageBreaks_ = false;
};

}  // namespace notepad
