// Controls of a form: picture box, label and command button. They are drawn
// by their form; places and sizes are in pixels of the form's client area.
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/Picture.h"
#include "platform/win32/types/GdiTypes.h"

namespace runtime {

class Form;

constexpr int kTwipsPerPixel = 15;
constexpr int twips(int tw) { return tw / kTwipsPerPixel; }

class Control {
public:
    Control(Form& form, int left, int top, int width, int height);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= left_ && y >= top_ && x < left_ + width_ && y < top_ + height_; }

    // Draws the control into the form's window DC at client offset (ox, oy).
    virtual void paint(HDC dc, int ox, int oy) = 0;
    virtual void mouseDown(int /*x*/, int /*y*/) {}
    virtual void mouseUp(int /*x*/, int /*y*/, bool /*inside*/) {}

protected:
    void changed();
    Form& form_;
    int left_, top_, width_, height_;
};

// A picture box with a persistent image (AutoRedraw) that sizes itself to
// its picture (AutoSize). Its device context draws into the image.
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

struct FontSpec {
    std::u16string face;
    int points = 8;
    bool bold = false;
    int charset = 0;
};

class Label : public Control {
public:
    Label(Form& form, int left, int top, int width, int height, std::u16string caption, FontSpec font,
          COLORREF backColour);
    ~Label() override;
    const std::u16string& caption() const { return caption_; }
    void paint(HDC dc, int ox, int oy) override;

private:
    std::u16string caption_;
    HFONT font_ = 0;
    COLORREF backColour_;
};

class CommandButton : public Control {
public:
    CommandButton(Form& form, int left, int top, int width, int height, std::u16string caption, COLORREF backColour);
    ~CommandButton() override;
    const std::u16string& caption() const { return caption_; }
    bool enabled() const { return enabled_; }
    std::function<void()> onClick;

    void paint(HDC dc, int ox, int oy) override;
    void mouseDown(int x, int y) override;
    void mouseUp(int x, int y, bool inside) override;

private:
    std::u16string caption_;
    COLORREF backColour_;
    HFONT font_ = 0;
    bool pressed_ = false;
    bool enabled_ = true;
};

}  // namespace runtime
