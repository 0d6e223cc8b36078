// Hyphenation by the distribution's patterns (libhyphen): Russian for
// Cyrillic words, English for Latin ones.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notepad/engine/Hyphenator.h"
#include "platform/win32/Result.h"

struct _HyphenDict;

namespace notepad {

// The pattern files in Settings::hyphenationFolder.
inline constexpr char kRussianPatterns[] = "hyph_ru_RU.dic";
inline constexpr char kEnglishPatterns[] = "hyph_en_US.dic";

class PatternHyphenator : public Hyphenator {
public:
    // The patterns of the folder, or why not, naming the file, when a pattern
    // file cannot be loaded.
    static win32::Result<std::unique_ptr<PatternHyphenator>> open(const std::string& folder);
    ~PatternHyphenator() override;
    PatternHyphenator(const PatternHyphenator&) = delete;
    PatternHyphenator& operator=(const PatternHyphenator&) = delete;

    // A word of one script only; others have no break points.
    std::vector<int> breakPoints(std::u32string_view word) override;

private:
    PatternHyphenator(_HyphenDict* russian, _HyphenDict* english) : russian_(russian), english_(english) {}

    _HyphenDict* russian_;
    _HyphenDict* english_;
};

}  // namespace notepad
