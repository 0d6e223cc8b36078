/*
 * Implements the controls a form draws. Each paint works in the form's DC from the control's place
 * plus an offset, and changes of look are reported to the form through changed(). The picture box
 * is the one with lasting pixels: it keeps a bitmap selected in its own memory DC, drawing goes
 * there, and paint only copies it out. Label and button redraw from their fields on each paint and
 * own a font that they delete at the end.
 */
#include "platform/runtime/Controls.h"

#include <algorithm>

#include "platform/runtime/Form.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user32.h"

namespace runtime {

namespace {

// Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11. The negative
// height asks GDI for character height rather than cell height.
HFONT makeFont(const FontSpec& font) {
    LOGFONTW lf{};
    // Points at 96 dots per inch.
    lf.lfHeight = -((font.points * 96 + 36) / 72);
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(font.charset);
    lf.lfQuality = ANTIALIASED_QUALITY;
    // At most 31 characters are copied, so the zeroed structure keeps a terminator in its
    // 32-character name.
    const std::size_t n = std::min<std::size_t>(font.face.size(), 31);
    std::copy_n(font.face.begin(), n, lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

void drawCaption(HDC dc, HFONT font, const std::u16string& text, const RECT& box, bool centred, COLORREF colour) {
    // With no font given, the DC's present font is used and there is nothing to put back.
    const HGDIOBJ old = font != 0 ? SelectObject(dc, font) : 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    int x = box.left;
    int y = box.top;
    if (centred) {
        x = box.left + (box.right - box.left - size.cx) / 2;
        y = box.top + (box.bottom - box.top - size.cy) / 2;
    }
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    if (old != 0) SelectObject(dc, old);
}

}  // namespace

Control::Control(Form& form, int left, int top, int width, int height)
    : form_(form), left_(left), top_(top), width_(width), height_(height) {}

void Control::changed() { form_.controlChanged(*this); }

// ---- PictureBox ---------------------------------------------------------

PictureBox::PictureBox(Form& form, int left, int top, int width, int height, COLORREF backColour, int border)
    : Control(form, left, top, width, height), backColour_(backColour), border_(border) {
    // resizeImage also recomputes the outer size: 100 wide with a border of 2 gives an image 96
    // wide, and 96 + 4 is 100 again.
    resizeImage(width - 2 * border, height - 2 * border);
    // A new image shows the back colour, not the new bitmap's black.
    win32::fillSolid(imageDC_, RECT{0, 0, imageWidth_, imageHeight_}, backColour_);
}

PictureBox::~PictureBox() {
    if (imageDC_ != 0) {
        // The DC's original bitmap goes back in first, because GDI does not delete a bitmap that
        // is still selected into a DC.
        SelectObject(imageDC_, displaced_);
        DeleteDC(imageDC_);
    }
    if (imageBitmap_ != 0) DeleteObject(imageBitmap_);
}

// Old pixels are not carried over to a new bitmap, so callers must paint the image afterwards. A
// size below 1 becomes 1, and an unchanged size keeps the present bitmap with its pixels.
void PictureBox::resizeImage(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (imageDC_ != 0 && width == imageWidth_ && height == imageHeight_) return;
    const HDC screen = GetDC(0);
    // Made from the screen DC, since a fresh memory DC holds a monochrome bitmap and would yield a
    // monochrome image.
    const HBITMAP bm = CreateCompatibleBitmap(screen, width, height);
    if (imageDC_ == 0) {
        imageDC_ = CreateCompatibleDC(screen);
        displaced_ = SelectObject(imageDC_, bm);
    } else {
        SelectObject(imageDC_, bm);
        DeleteObject(imageBitmap_);
    }
    ReleaseDC(0, screen);
    imageBitmap_ = bm;
    imageWidth_ = width;
    imageHeight_ = height;
    width_ = width + 2 * border_;
    height_ = height + 2 * border_;
}

// The change is reported on each call, not on each drawing, so code that keeps the DC and draws
// later reports nothing by itself.
HDC PictureBox::hDC() {
    // Whoever takes the DC may draw: show the image anew at the next paint.
    changed();
    return imageDC_;
}

void PictureBox::Cls() {
    // The back colour shows only where the picture does not reach.
    const bool covered = picture_ && picture_->width() >= imageWidth_ && picture_->height() >= imageHeight_;
    if (!covered) win32::fillSolid(imageDC_, RECT{0, 0, imageWidth_, imageHeight_}, backColour_);
    if (picture_) {
        const HDC mem = CreateCompatibleDC(imageDC_);
        const HGDIOBJ old = SelectObject(mem, picture_->Handle());
        BitBlt(imageDC_, 0, 0, picture_->width(), picture_->height(), mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    changed();
}

void PictureBox::setPicture(Picture picture) {
    picture_ = std::move(picture);
    // AutoSize: the box takes the picture's size.
    if (picture_) resizeImage(picture_->width(), picture_->height());
    // Cls paints the image, whose bitmap may be new. With an empty picture the box keeps its size
    // and shows the back colour.
    Cls();
}

// The handle is the box's live bitmap, which a later change of size or the destructor deletes.
Picture PictureBox::Image() { return std::make_shared<PictureObject>(imageBitmap_, false); }

void PictureBox::paint(HDC dc, int ox, int oy) {
    const RECT outer{ox + left_, oy + top_, ox + left_ + width_, oy + top_ + height_};
    if (border_ > 0) win32::drawEdge(dc, outer, false, border_);
    BitBlt(dc, outer.left + border_, outer.top + border_, imageWidth_, imageHeight_, imageDC_, 0, 0, SRCCOPY);
}

// ---- Label --------------------------------------------------------------

Label::Label(Form& form, int left, int top, int width, int height, std::u16string caption, FontSpec font,
             COLORREF backColour)
    : Control(form, left, top, width, height), caption_(std::move(caption)), font_(makeFont(font)),
      backColour_(backColour) {}

Label::~Label() {
    if (font_ != 0) DeleteObject(font_);
}

void Label::paint(HDC dc, int ox, int oy) {
    const RECT box{ox + left_, oy + top_, ox + left_ + width_, oy + top_ + height_};
    win32::fillSolid(dc, box, backColour_);
    drawCaption(dc, font_, caption_, box, false, RGB(0, 0, 0));
}

// ---- CommandButton ------------------------------------------------------

CommandButton::CommandButton(Form& form, int left, int top, int width, int height, std::u16string caption,
                             COLORREF backColour)
    : Control(form, left, top, width, height), caption_(std::move(caption)), backColour_(backColour),
      font_(makeFont(FontSpec{u"DejaVu Sans", 8, false, 204})) {}

CommandButton::~CommandButton() {
    if (font_ != 0) DeleteObject(font_);
}

void CommandButton::paint(HDC dc, int ox, int oy) {
    RECT box{ox + left_, oy + top_, ox + left_ + width_, oy + top_ + height_};
    win32::fillSolid(dc, box, backColour_);
    win32::drawEdge(dc, box, !pressed_, 2);
    // Only the caption shifts by one pixel, as the edge is already drawn.
    if (pressed_) {
        ++box.left;
        ++box.top;
        ++box.right;
        ++box.bottom;
    }
    drawCaption(dc, font_, caption_, box, true, RGB(0, 0, 0));
}

void CommandButton::mouseDown(int, int) {
    pressed_ = true;
    changed();
}

void CommandButton::mouseUp(int, int, bool inside) {
    pressed_ = false;
    changed();
    // A press that is released elsewhere raises no click.
    if (inside && onClick) form_.raiseEvent(onClick);
}

}  // namespace runtime
