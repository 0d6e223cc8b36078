// The machine's GDI objects as the handle table holds them.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/ObjectTable.h"
#include "platform/win32/pixels/Surface.h"
#include "platform/win32/types/GdiTypes.h"

namespace win32::text {
class Font;
}

namespace win32 {

class Bitmap : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::Bitmap;
    Bitmap() : Object(kKind) {}
    pixels::Surface surface;
    HDC selectedInto = 0;     // a bitmap is selected into at most one DC
    bool dibSection = false;  // 24-bit bottom-up memory the caller may touch
    bool stock = false;
};

class Brush : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::Brush;
    Brush() : Object(kKind) {}
    COLORREF color = 0;
    bool hollow = false;
    bool stock = false;
    bool dcBrush = false;  // paints in the colour of the DC it is used with
};

class Font : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::Font;
    Font() : Object(kKind) {}
    std::shared_ptr<text::Font> face;
    LOGFONTW logical{};
    bool stock = false;
};

class DeviceContext : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::DeviceContext;
    enum class Type {
        Screen,   // draws on the screen itself
        Memory,   // draws into its selected bitmap
        Surface,  // draws into a window's picture while it paints
    };
    explicit DeviceContext(Type t) : Object(kKind), type(t) {}

    Type type;
    pixels::Surface* target = nullptr;  // Surface type only
    HWND window = 0;                    // the window a GetDC context belongs to
    HBITMAP bitmap = 0;                 // Memory type: selected bitmap
    HBRUSH brush = 0;
    HFONT font = 0;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF dcBrushColor = RGB(255, 255, 255);  // what DC_BRUSH paints here
    int bkMode = OPAQUE;
};

// Handles of the objects every machine starts with.
struct StockObjects {
    HBITMAP monoBitmap = 0;  // the 1 × 1 monochrome bitmap of a new memory DC
    HBRUSH brushes[6] = {};  // WHITE_BRUSH .. NULL_BRUSH
    HBRUSH dcBrush = 0;      // DC_BRUSH
    HFONT guiFont = 0;       // made on first use: needs the font engine
    // Font files added with AddFontResourceExA: family name -> host file.
    std::vector<std::pair<std::u16string, std::string>> addedFonts;
    // Characters text was drawn with that no installed font has: drawn as boxes.
    std::set<char32_t> missingCharacters;
};

}  // namespace win32
