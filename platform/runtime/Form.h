// A form: one top-level window of the program with its controls and events.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/Control.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user/WindowClient.h"

namespace runtime {

struct FormLayout {
    std::u16string caption;
    int clientLeft = 0, clientTop = 0;  // screen pixels
    int clientWidth = 0, clientHeight = 0;
    COLORREF backColour = RGB(192, 192, 192);
    std::span<const unsigned char> iconData;  // the window icon as .ico file bytes, or empty
};

class Form : public win32::WindowClient {
public:
    explicit Form(FormLayout layout);
    ~Form() override;

    // Raises Load, then creates and shows the window.
    void Show();
    // Closes the form as the Unload statement does.
    void Unload();
    bool loaded() const { return hwnd_ != 0; }
    bool unloaded() const { return unloaded_; }
    HWND hWnd() const { return hwnd_; }
    // Client origin on the screen.
    POINT clientOrigin() const;
    // The window's rectangle on the screen, frame included, as Show makes it.
    RECT windowRect() const;

    // Events of the form; errors escaping them get the runtime's default handling.
    virtual void Form_Load() {}
    virtual void Form_Unload(int& /*cancel*/) {}

    // Called by controls whose look changed.
    void controlChanged(const Control& control);
    template <class C, class... Args>
    C& add(Args&&... args) {
        auto c = std::make_unique<C>(*this, std::forward<Args>(args)...);
        C& ref = *c;
        controls_.push_back(std::move(c));
        return ref;
    }

    // Runs an event handler: tracks nesting and gives errors the default handling.
    template <class F>
    void raiseEvent(F&& handler);

    void paint(HDC dc, int width, int height) override;
    void paintDamage(HDC dc, int width, int height, const RECT& damage) override;
    void onMouse(win32::MouseButton button, int x, int y) override;
    void onClose() override;

private:
    void destroyWindow();

    FormLayout layout_;
    win32::FrameStyle frame_;
    std::vector<std::unique_ptr<Control>> controls_;
    HWND hwnd_ = 0;
    HBITMAP icon_ = 0;
    Control* pressed_ = nullptr;
    int eventDepth_ = 0;
    bool unloading_ = false;
    bool destroyPending_ = false;
    bool unloaded_ = false;
};

}  // namespace runtime

#include "platform/runtime/Error.h"

namespace runtime {

template <class F>
void Form::raiseEvent(F&& handler) {
    ++eventDepth_;
    struct Leave {
        Form& f;
        ~Leave() {
            if (--f.eventDepth_ == 0 && f.destroyPending_) f.destroyWindow();
        }
    } leave{*this};
    runHandler(std::forward<F>(handler));
}

}  // namespace runtime
