// A picture box with a persistent image (AutoRedraw) that sizes itself to
// its picture (AutoSize). Its device context draws into the image.
#pragma once

#include "platform/runtime/Control.h"
#include "platform/runtime/Picture.h"
#include "platform/win32/types/GdiTypes.h"

namespace runtime {

class PictureBox : public Control {
public:
    PictureBox(Form& form, int left, int top, int width, int height, COLORREF backColour, int border);
    ~PictureBox() override;

    // The persistent image's device context.
    HDC hDC();
    // Resets the image to the current picture, back colour where it does not reach.
    void Cls();
    void setPicture(Picture picture);
    const Picture& picture() const { return picture_; }
    // The persistent image as a picture (the box keeps owning the bitmap).
    Picture Image();
    int scaleWidth() const { return imageWidth_; }
    int scaleHeight() const { return imageHeight_; }

    void paint(HDC dc, int ox, int oy) override;

private:
    void resizeImage(int width, int height);

    COLORREF backColour_;
    int border_;
    Picture picture_;
    HDC imageDC_ = 0;
    HBITMAP imageBitmap_ = 0;
    HGDIOBJ displaced_ = 0;
    int imageWidth_ = 0, imageHeight_ = 0;
};

}  // namespace runtime
