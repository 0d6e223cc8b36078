// What every control of a form has: a place in the form's client area (in
// pixels), a picture its form draws, and the mouse presses it may answer.
#pragma once

#include "platform/win32/types/BaseTypes.h"

namespace runtime {

class Form;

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

}  // namespace runtime
