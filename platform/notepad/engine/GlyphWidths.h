// How the layout learns character widths, so that it can be backed by the
// machine's GDI text functions or, in tests, by a fixed table.
#pragma once

namespace notepad {

class GlyphWidths {
public:
    virtual ~GlyphWidths() = default;
    // Advance of c in pixels. Callers make this cheap after the first call
    // for a character.
    virtual int advance(char32_t c) = 0;
};

}  // namespace notepad
