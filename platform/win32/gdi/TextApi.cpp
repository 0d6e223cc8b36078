// GDI text on the FreeType font engine.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/win32/files/DriveTable.h"
#include "platform/win32/gdi/Current.h"
#include "platform/win32/gdi/SurfaceDC.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/text/Font.h"

using namespace win32;
using win32::gdi::lookup;

namespace {

constexpr const char* kFallbackFamily = "DejaVu Sans";
// Serves a font of height zero, the GUI font and the trial opening of an added font file.
constexpr int kDefaultPixels = 13;

// Tries the asked family, then the two general ones, and returns null only when none opens. The
// request is taken by value, so the caller's copy keeps the family it asked for.
std::shared_ptr<text::Font> openWithFallback(text::FontRequest request) {
    if (auto f = text::openFont(request)) return *f;
    // Like Windows, an unknown face name gets the closest font there is.
    request.family = kFallbackFamily;
    if (auto f = text::openFont(request)) return *f;
    request.family = "sans-serif";
    auto f = text::openFont(request);
    return f ? *f : nullptr;
}

// Opens the face for a logical font and stores both under a new handle, or returns 0 when no face
// opens. The logical font is kept as given, even when another family or size was used.
HFONT makeFont(Machine& m, const LOGFONTW& lf, bool stock) {
    text::FontRequest req;
    std::u16string face;
    // The name may fill the whole array without a closing zero, so the array's size bounds the
    // loop too.
    for (WCHAR c : lf.lfFaceName) {
        if (c == 0) break;
        face.push_back(c);
    }
    req.family = face.empty() ? kFallbackFamily : utf16ToUtf8(face);
    // A font the program added wins over an installed one of that name: the request then carries
    // the file's path in place of a family. The loop runs to the end, so of several files with one
    // family name the last added is taken.
    for (const auto& [family, file] : m.stock().addedFonts)
        if (namesEqualIgnoreCase(family, face)) req.family = file;
    req.bold = lf.lfWeight >= 600;
    req.italic = lf.lfItalic != 0;
    int height = lf.lfHeight;
    if (height == 0) height = -kDefaultPixels;
    // A negative height is the em size itself: -13 asks for 13 pixels. A positive one is first
    // tried as an em size, to learn how tall its cell comes out.
    req.pixelHeight = height < 0 ? -height : height;
    auto face1 = openWithFallback(req);
    if (!face1) return 0;
    if (height > 0) {
        // A positive height asks for the cell height: scale the em size down to fit.
        const int cell = std::max(face1->metrics().height, 1);
        // Rounded to the nearest pixel: a height of 20 whose trial cell is 24 tall gives (400 +
        // 12) / 24 = 17. If the second opening fails, the trial face stays.
        req.pixelHeight = std::max(1, (height * height + cell / 2) / cell);
        if (auto scaled = openWithFallback(req)) face1 = scaled;
    }
    auto f = std::make_unique<Font>();
    f->face = std::move(face1);
    f->logical = lf;
    f->stock = stock;
    return m.objects().add(std::move(f));
}

// The face of the DC's font, or the GUI font when none is selected or its handle no longer
// resolves. The GUI font is made once and shared through the stock table; should making it fail,
// its handle stays 0 and the next call tries again.
text::Font* fontOf(Machine& m, DeviceContext& dc) {
    if (Font* f = lookup<Font>(dc.font); f != nullptr && f->face) return f->face.get();
    if (m.stock().guiFont == 0) {
        LOGFONTW lf{};
        lf.lfHeight = -kDefaultPixels;
        lf.lfWeight = FW_NORMAL;
        m.stock().guiFont = makeFont(m, lf, true);
    }
    Font* f = lookup<Font>(m.stock().guiFont);
    return f != nullptr ? f->face.get() : nullptr;
}

// Null text and a zero or negative length become an empty view, so the callers need no checks of
// their own.
std::u16string_view viewOf(LPCWSTR text, int length) {
    if (text == nullptr || length <= 0) return {};
    return std::u16string_view(text, static_cast<std::size_t>(length));
}

// The text's cell filled with the background colour when the mode is
// opaque, then its glyphs, both inside clip.
void drawText(Machine& m, const DeviceContext& d, pixels::Surface& s, text::Font& f, int x, int y,
              std::u16string_view t, const pixels::Rect& clip) {
    if (clip.empty()) return;
    if (d.bkMode == OPAQUE) {
        const pixels::Rect cell{x, y, x + f.measure(t), y + f.metrics().height};
        s.fill(pixels::intersect(cell, clip), d.bkColor);
    }
    // Gathered for this one call, then merged into the machine's set, where a character drawn many
    // times is held once.
    std::vector<char32_t> missing;
    f.draw(s, x, y, t, d.textColor, clip, &missing);
    m.stock().missingCharacters.insert(missing.begin(), missing.end());
}

}  // namespace

extern "C" {

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    Machine* m = gdi::machine();
    if (m == nullptr || font == nullptr) return 0;
    return makeFont(*m, *font, false);
}

int AddFontResourceExA(LPCSTR path, DWORD /*flags*/, LPVOID /*reserved*/) {
    Machine* m = gdi::machine();
    if (m == nullptr || path == nullptr) return 0;
    // The path arrives in the machine's ANSI code page and names a file on an emulated drive; the
    // font engine needs the host file behind it.
    const auto r = m->drives().resolve(m->codePage().fromAnsi(path));
    if (!r || !r->exists) return 0;
    // Opened here only to prove that the file is a usable font and to learn its family name; the
    // size plays no part in what is stored.
    const auto font = text::openFont(text::FontRequest{r->host.string(), kDefaultPixels});
    if (!font) return 0;
    const std::u16string family = utf8ToUtf16((*font)->familyName());
    if (family.empty()) return 0;
    m->stock().addedFonts.emplace_back(family, r->host.string());
    return 1;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    // The lookup gives null for a null machine as well, so this one check covers both before the
    // machine is used.
    if (d == nullptr) return FALSE;
    pixels::Surface* s = gdi::surfaceOf(*m, *d);
    text::Font* f = fontOf(*m, *d);
    if (s == nullptr || f == nullptr) return FALSE;
    drawText(*m, *d, *s, *f, x, y, viewOf(text, length), s->bounds());
    return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    // Spacing given per character and options other than these two are refused rather than
    // ignored, and nothing has been drawn by then.
    if (d == nullptr || dx != nullptr || (options & ~(ETO_OPAQUE | ETO_CLIPPED)) != 0) return FALSE;
    if (options != 0 && rect == nullptr) return FALSE;
    pixels::Surface* s = gdi::surfaceOf(*m, *d);
    text::Font* f = fontOf(*m, *d);
    if (s == nullptr || f == nullptr) return FALSE;
    const pixels::Rect box =
        rect != nullptr ? pixels::Rect{rect->left, rect->top, rect->right, rect->bottom} : pixels::Rect{};
    // Fills the whole rectangle, whatever the text's extent and the background mode. It comes
    // before the text, which it would otherwise cover.
    if (options & ETO_OPAQUE) s->fill(box, d->bkColor);
    const pixels::Rect clip = (options & ETO_CLIPPED) ? pixels::intersect(box, s->bounds()) : s->bounds();
    // The length is unsigned here; capped at the largest int, it cannot turn negative and be taken
    // for empty text.
    drawText(*m, *d, *s, *f, x, y,
             viewOf(text, static_cast<int>(std::min<UINT>(length, std::numeric_limits<int>::max()))), clip);
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    if (m == nullptr || d == nullptr || size == nullptr) return FALSE;
    text::Font* f = fontOf(*m, *d);
    if (f == nullptr) return FALSE;
    size->cx = f->measure(viewOf(text, length));
    size->cy = f->metrics().height;
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int length, int maxExtent, int* fit, int* extents, SIZE* size) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    if (m == nullptr || d == nullptr || size == nullptr) return FALSE;
    text::Font* f = fontOf(*m, *d);
    if (f == nullptr) return FALSE;
    // Filled by the measuring call; both optional results are drawn from it.
    std::vector<int> partial;
    const std::u16string_view t = viewOf(text, length);
    size->cx = f->measure(t, &partial);
    size->cy = f->metrics().height;
    // Counts the leading entries within the limit and stops at the first beyond it: with extents
    // 7, 15, 22 and a limit of 15, two characters fit.
    if (fit != nullptr) {
        int n = 0;
        while (n < static_cast<int>(partial.size()) && partial[static_cast<std::size_t>(n)] <= maxExtent) ++n;
        *fit = n;
    }
    // Every measured entry is copied, not just those that fit, so the caller's array must have
    // room for the whole text.
    if (extents != nullptr) std::copy(partial.begin(), partial.end(), extents);
    return TRUE;
}

// Reports the face that drawing on this DC would use, so layout and drawing agree, also when the
// GUI font steps in.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    if (m == nullptr || d == nullptr || metrics == nullptr) return FALSE;
    text::Font* f = fontOf(*m, *d);
    if (f == nullptr) return FALSE;
    const text::FontMetrics& fm = f->metrics();
    metrics->tmHeight = fm.height;
    metrics->tmAscent = fm.ascent;
    metrics->tmDescent = fm.descent;
    metrics->tmInternalLeading = fm.internalLeading;
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = fm.averageWidth;
    metrics->tmMaxCharWidth = fm.maxWidth;
    return TRUE;
}

BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, int* widths) {
    Machine* m = gdi::machine();
    DeviceContext* d = lookup<DeviceContext>(m, dc);
    if (m == nullptr || d == nullptr || widths == nullptr || last < first) return FALSE;
    text::Font* f = fontOf(*m, *d);
    if (f == nullptr) return FALSE;
    // Both ends are included and the first width goes to index 0: characters 65 to 67 fill three
    // entries.
    for (UINT c = first; c <= last; ++c) widths[c - first] = f->advance(static_cast<char32_t>(c));
    return TRUE;
}

}  // extern "C"
