#include "platform/win32/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/win32/text/FontFace.h"
#include "platform/win32/text/FontLocator.h"
#include "platform/win32/text/FreeTypeLibrary.h"
#include "platform/win32/text/Utf16.h"

namespace win32::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr int kUnknownAdvance = -1;
constexpr std::size_t kBmpSize = 0x10000;

// A rendered glyph: 8-bit coverage, rows width bytes apart, placed relative
// to the pen position on the baseline.
struct Glyph {
    int left = 0;  // from the pen to the bitmap's left edge
    int top = 0;   // from the baseline up to the bitmap's top edge
    int width = 0;
    int height = 0;
    int advance = 0;
    bool missing = false;  // no font has the character: this is the .notdef box
    std::vector<std::uint8_t> coverage;
};

int roundPixels(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }
int ceilPixels(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

bool isControl(char32_t c) { return c < 0x20; }

char32_t sanitize(char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return kReplacement;
    return c;
}

void copyBitmap(const FT_Bitmap& bm, Glyph& g) {
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.coverage.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::uint8_t* dst = g.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width);
        switch (bm.pixel_mode) {
        case FT_PIXEL_MODE_GRAY: {
            const int levels = std::max(2, static_cast<int>(bm.num_grays)) - 1;
            for (int x = 0; x < g.width; ++x) dst[x] = static_cast<std::uint8_t>(src[x] * 255 / levels);
            break;
        }
        case FT_PIXEL_MODE_MONO:
            for (int x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            break;
        case FT_PIXEL_MODE_BGRA:
            for (int x = 0; x < g.width; ++x) dst[x] = src[x * 4 + 3];
            break;
        default:
            // Sub-pixel modes are never requested.
            break;
        }
    }
}

}  // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    FontMetrics metrics;
    bool embolden = false;
    bool oblique = false;
    FontRequest request;  // the family is the face's own, for the fallback match

    // Faces that lend the characters this one lacks, found on first need.
    std::unique_ptr<FallbackFonts> fallbackFonts;
    std::vector<std::pair<std::string, std::unique_ptr<Impl>>> lenders;  // "path#index" -> face
    std::unordered_map<char32_t, Impl*> borrowed;                        // nullptr: no font has it

    std::mutex mutex;
    std::vector<int> bmpAdvances;  // filled lazily; kUnknownAdvance until measured
    std::unordered_map<char32_t, int> otherAdvances;
    std::unordered_map<char32_t, Glyph> glyphs;
    // The same glyphs of the first plane by code in pages of 256, made as
    // characters of a page are first drawn: a text's characters come from
    // a few blocks, and drawing one costs no hashing.
    using GlyphPage = std::array<const Glyph*, 256>;
    std::array<std::unique_ptr<GlyphPage>, kBmpSize / 256> glyphPages;

    ~Impl() {
        if (face) {
            auto lock = lockFaces();
            FT_Done_Face(face);
        }
    }

    // Loads the glyph for c (or .notdef) into the face's slot with the
    // styling we add ourselves; false when even .notdef cannot be loaded.
    bool load(char32_t c) {
        const FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, flags) != 0) {
            if (index == 0 || FT_Load_Glyph(face, 0, flags) != 0) return false;
        }
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (embolden) FT_GlyphSlot_Embolden(face->glyph);
            if (oblique) FT_GlyphSlot_Oblique(face->glyph);
        }
        return true;
    }

    int measureAdvance(char32_t c) {
        if (!load(c)) return 0;
        return std::max(0, roundPixels(face->glyph->advance.x));
    }

    // The face that draws c: this one, a fallback that has it, or, when no
    // font has it, this one with its .notdef box (then `missing` is set).
    Impl& owner(char32_t c, bool* missing = nullptr) {
        if (missing) *missing = false;
        if (FT_Get_Char_Index(face, c) != 0) return *this;
        auto it = borrowed.find(c);
        if (it == borrowed.end()) it = borrowed.emplace(c, lender(c)).first;
        if (it->second == nullptr && missing) *missing = true;
        return it->second != nullptr ? *it->second : *this;
    }

    Impl* lender(char32_t c) {
        if (!fallbackFonts) fallbackFonts = std::make_unique<FallbackFonts>(request);
        const std::optional<FontFile> file = fallbackFonts->fontFor(c);
        if (!file) return nullptr;
        const std::string key = file->path + "#" + std::to_string(file->faceIndex);
        for (auto& [k, impl] : lenders)
            if (k == key) return FT_Get_Char_Index(impl->face, c) != 0 ? impl.get() : nullptr;
        const Result<FT_Face> lent = openFace(*file, request.pixelHeight);
        if (!lent) return nullptr;
        auto impl = makeImpl(*lent, request);
        if (FT_Get_Char_Index(impl->face, c) == 0) impl.reset();
        Impl* raw = impl.get();
        if (impl) lenders.emplace_back(key, std::move(impl));
        return raw;
    }

    int advance(char32_t c) {
        if (isControl(c)) return 0;
        c = sanitize(c);
        if (c < kBmpSize) {
            if (bmpAdvances.empty()) bmpAdvances.assign(kBmpSize, kUnknownAdvance);
            int& slot = bmpAdvances[c];
            if (slot == kUnknownAdvance) slot = owner(c).measureAdvance(c);
            return slot;
        }
        auto it = otherAdvances.find(c);
        if (it == otherAdvances.end()) it = otherAdvances.emplace(c, owner(c).measureAdvance(c)).first;
        return it->second;
    }

    const Glyph& glyph(char32_t c) {
        c = sanitize(c);
        if (c >= kBmpSize) return render(c);
        std::unique_ptr<GlyphPage>& page = glyphPages[c >> 8];
        if (!page) page = std::make_unique<GlyphPage>();
        const Glyph*& slot = (*page)[c & 0xFF];
        if (slot == nullptr) slot = &render(c);
        return *slot;
    }

    const Glyph& render(char32_t c) {
        auto it = glyphs.find(c);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        // The advance comes from the advance cache so that drawing and
        // measuring can never disagree.
        g.advance = advance(c);
        Impl& from = owner(c, &g.missing);
        if (from.load(c)) {
            FT_GlyphSlot slot = from.face->glyph;
            if (slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                copyBitmap(slot->bitmap, g);
            }
        }
        return glyphs.emplace(c, std::move(g)).first->second;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::string Font::familyName() const {
    return impl_->face != nullptr && impl_->face->family_name != nullptr ? impl_->face->family_name : std::string();
}

const FontMetrics& Font::metrics() const { return impl_->metrics; }

int Font::advance(char32_t c) {
    std::lock_guard lock(impl_->mutex);
    return impl_->advance(c);
}

int Font::measure(std::u16string_view text, std::vector<int>* extents) {
    std::lock_guard lock(impl_->mutex);
    if (extents) extents->assign(text.size(), 0);
    int width = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf16Char ch = decodeUtf16(text, pos);
        width += impl_->advance(ch.codePoint);
        if (extents) std::fill_n(extents->begin() + static_cast<std::ptrdiff_t>(pos), ch.units, width);
        pos += ch.units;
    }
    return width;
}

bool Font::covers(char32_t c) {
    std::lock_guard lock(impl_->mutex);
    bool missing = false;
    impl_->owner(sanitize(c), &missing);
    return !missing;
}

void Font::draw(pixels::Surface& dst, int x, int y, std::u16string_view text, std::uint32_t colorref,
                const pixels::Rect& clip, std::vector<char32_t>* missing) {
    const pixels::Rect area = pixels::intersect(clip, dst.bounds());
    if (area.empty() || text.empty()) return;
    std::lock_guard lock(impl_->mutex);
    const int baseline = y + impl_->metrics.ascent;
    int pen = x;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf16Char ch = decodeUtf16(text, pos);
        pos += ch.units;
        if (isControl(ch.codePoint)) continue;
        const Glyph& g = impl_->glyph(ch.codePoint);
        if (g.missing && missing) missing->push_back(sanitize(ch.codePoint));
        if (!g.coverage.empty()) {
            const pixels::Rect box{pen + g.left, baseline - g.top, pen + g.left + g.width, baseline - g.top + g.height};
            if (!pixels::intersect(box, area).empty())
                pixels::blendMask(dst, box.left, box.top, g.coverage.data(), g.width, g.height, g.width, colorref,
                                  area);
        }
        pen += g.advance;
    }
}

// The workings of a font around a face that already has its size set.
std::unique_ptr<Font::Impl> makeImpl(FT_Face face, const FontRequest& request) {
    auto impl = std::make_unique<Font::Impl>();
    impl->face = face;
    impl->request = request;
    if (face->family_name != nullptr) impl->request.family = face->family_name;
    impl->embolden = request.bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    impl->oblique = request.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;

    const FT_Size_Metrics& sm = face->size->metrics;
    FontMetrics& m = impl->metrics;
    m.ascent = std::max(0, ceilPixels(sm.ascender));
    m.descent = std::max(0, ceilPixels(-sm.descender));
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - static_cast<int>(sm.y_ppem));
    m.maxWidth = std::max(0, ceilPixels(sm.max_advance));

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->xAvgCharWidth > 0 && FT_IS_SCALABLE(face))
        m.averageWidth = roundPixels(FT_MulFix(os2->xAvgCharWidth, sm.x_scale));
    else
        m.averageWidth = impl->advance(U'x');
    if (m.maxWidth == 0) m.maxWidth = m.averageWidth;
    return impl;
}

std::shared_ptr<Font> makeFont(FT_Face face, const FontRequest& request) {
    return std::make_shared<Font>(makeImpl(face, request));
}

}  // namespace win32::text
