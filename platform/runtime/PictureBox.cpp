#include "platform/runtime/PictureBox.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/runtime/BitmapInfo.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user32.h"

namespace runtime {

PictureBox::PictureBox(Form& form, int left, int top, int width, int height, COLORREF backColour, int border)
    : Control(form, left, top, width, height), backColour_(backColour), border_(border) {
    resizeImage(width - 2 * border, height - 2 * border);
    // A new image shows the back colour, not the new bitmap's black.
    win32::fillSolid(imageDC_, RECT{0, 0, imageWidth_, imageHeight_}, backColour_);
}

PictureBox::~PictureBox() {
    if (imageDC_ != 0) {
        SelectObject(imageDC_, displaced_);
        DeleteDC(imageDC_);
    }
    if (imageBitmap_ != 0) DeleteObject(imageBitmap_);
}

void PictureBox::resizeImage(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (imageDC_ != 0 && width == imageWidth_ && height == imageHeight_) return;
    const HDC screen = GetDC(0);
    // 24 bits, as the pictures it shows and the bitmap files made of it:
    // clearing it and saving it are row copies.
    const BITMAPINFO bi = bitmapInfo24(width, height);
    void* bits = nullptr;
    const HBITMAP bm = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, 0, 0);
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
    Cls();
}

Picture PictureBox::Image() { return std::make_shared<PictureObject>(imageBitmap_, false); }

void PictureBox::paint(HDC dc, int ox, int oy) {
    const RECT outer{ox + left_, oy + top_, ox + left_ + width_, oy + top_ + height_};
    if (border_ > 0) win32::drawEdge(dc, outer, false, border_);
    BitBlt(dc, outer.left + border_, outer.top + border_, imageWidth_, imageHeight_, imageDC_, 0, 0, SRCCOPY);
}

}  // namespace runtime
