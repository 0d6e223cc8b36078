/*
 * Answers two questions through fontconfig: which file best fits a requested family, and which
 * installed fonts can stand in for a character, closest first. Both build the same kind of pattern
 * from the request and hold one mutex while they use the shared configuration. locateFont runs one
 * match and rejects a substitute for a named family, while FallbackFonts sorts the fonts once on
 * construction and then searches that kept list for each character. Failures of the first come
 * back as text, those of the second as an empty answer.
 */
#include "platform/win32/text/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <mutex>

namespace win32::text {

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, so a char above
               // 0x7F has to become unsigned first.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && equalNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// Families in the match, in all the names (and languages) it carries.
bool matchHasFamily(FcPattern* match, std::string_view family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (equalNoCase(reinterpret_cast<const char*>(name), family)) return true;
    }
    return false;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// A configuration of our own rather than fontconfig's global one, so that it
// is released at exit and nothing else in the process depends on it.
FcConfig* configuration() {
    struct ConfigDeleter {
        void operator()(FcConfig* c) const { FcConfigDestroy(c); }
    };
    // Loaded on the first call and kept until exit. A failed load is kept as well: later calls get
    // null without another attempt, so callers have to check.
    static const std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    return config.get();
}

// The configuration is the process's, shared by every machine; it is asked
// one question at a time, whichever thread asks.
std::mutex& configurationMutex() {
    static std::mutex mutex;
    return mutex;
}

// What fontconfig is asked for a request, with its defaults filled in.
PatternPtr requestPattern(FcConfig* config, const FontRequest& request) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return pattern;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, static_cast<double>(request.pixelHeight));
    // Substitution has to follow the adds, because the configuration's rules work on the values
    // already in the pattern; the defaults then fill in what is still unset. Matching and sorting
    // both expect a pattern prepared this way.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

}  // namespace

struct FallbackFonts::Sorted {
    FcFontSet* fonts = nullptr;
    ~Sorted() {
        if (fonts != nullptr) FcFontSetDestroy(fonts);
    }
};

// Construction cannot report failure. Without a configuration or a pattern the list stays null,
// and fontFor then finds nothing for every character.
FallbackFonts::FallbackFonts(const FontRequest& request) : sorted_(std::make_unique<Sorted>()) {
    const std::lock_guard lock(configurationMutex());
    FcConfig* config = configuration();
    if (config == nullptr) return;
    const PatternPtr pattern = requestPattern(config, request);
    if (!pattern) return;
    FcResult result = FcResultNoMatch;
    // Untrimmed: a font that adds nothing to the ones before it as a whole
    // may still be the closer match for a character they share.
    sorted_->fonts = FcFontSort(config, pattern.get(), FcFalse, nullptr, &result);
}

FallbackFonts::~FallbackFonts() = default;

// Takes no lock, since the list is written only by the constructor and merely read here. The first
// font in sorted order whose character set has c wins; one that names no file is passed over and
// the search goes on.
std::optional<FontFile> FallbackFonts::fontFor(char32_t c) const {
    if (sorted_->fonts == nullptr) return std::nullopt;
    for (int i = 0; i < sorted_->fonts->nfont; ++i) {
        FcPattern* font = sorted_->fonts->fonts[i];
        FcCharSet* chars = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, c)) continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
        int index = 0;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        return FontFile{reinterpret_cast<const char*>(file), index};
    }
    return std::nullopt;
}

// A slash anywhere is enough, and the suffix test ignores case: "fonts/Sans" and "Sans.TTF" are
// both paths, while "Sans" is a family.
bool isFontPath(std::string_view family) {
    return family.find('/') != std::string_view::npos || endsWithNoCase(family, ".ttf") ||
           endsWithNoCase(family, ".otf") || endsWithNoCase(family, ".ttc");
}

bool isGenericFamily(std::string_view family) {
    static constexpr std::array<std::string_view, 10> kGeneric = {
        "sans-serif", "sans", "serif", "monospace", "mono", "cursive", "fantasy", "system-ui", "emoji", "math"};
    return std::any_of(kGeneric.begin(), kGeneric.end(), [&](std::string_view g) { return equalNoCase(g, family); });
}

Result<FontFile> locateFont(const FontRequest& request) {
    const std::lock_guard lock(configurationMutex());
    FcConfig* config = configuration();
    const std::string notFound = "font not found: " + request.family;
    if (config == nullptr) return Failure{notFound + " (fontconfig could not start)"};
    PatternPtr pattern = requestPattern(config, request);
    if (!pattern) return Failure{notFound + " (out of memory)"};

    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    if (!match || result != FcResultMatch) return Failure{notFound};
    // FcFontMatch offers its nearest font even when the family is not installed, so a named family
    // must appear among the match's own names. Generic names skip this test: asking for "serif"
    // yields a font with a name of its own.
    if (!isGenericFamily(request.family) && !matchHasFamily(match.get(), request.family)) return Failure{notFound};
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return Failure{notFound};
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // The string belongs to the match pattern, which is destroyed on return; building the FontFile
    // copies the path out in time.
    return FontFile{reinterpret_cast<const char*>(file), index};
}

}  // namespace win32::text
