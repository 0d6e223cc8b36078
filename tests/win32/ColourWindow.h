// A top-level test window that paints itself in one colour and records
// every event the machine hands it.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user/WindowClient.h"
#include "platform/win32/user32.h"

namespace win32test {

class ColourWindow : public win32::WindowClient {
public:
    struct Key {
        BYTE vk;
        bool down;
        bool operator==(const Key&) const = default;
    };
    struct Mouse {
        win32::MouseButton button;
        int x, y;
        bool operator==(const Mouse&) const = default;
    };

    explicit ColourWindow(COLORREF c) : colour(c) {}

    void paint(HDC dc, int width, int height) override {
        ++paints;
        win32::fillSolid(dc, RECT{0, 0, width, height}, colour);
    }
    void onKey(BYTE vk, bool down) override { keys.push_back(Key{vk, down}); }
    void onMouse(win32::MouseButton button, int x, int y) override { mouse.push_back(Mouse{button, x, y}); }
    void onClose() override { ++closes; }

    // Creates the window on the top of the normal band and shows it, leaving
    // the active window as it was.
    HWND open(const std::u16string& title, const RECT& rect) {
        hwnd = CreateWindowExW(0, kClassName, title.c_str(), 0, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, 0, 0, 0, static_cast<win32::WindowClient*>(this));
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        return hwnd;
    }

    static constexpr char16_t kClassName[] = u"Colour";

    COLORREF colour;
    HWND hwnd = 0;
    int paints = 0;
    int closes = 0;
    std::vector<Key> keys;
    std::vector<Mouse> mouse;
};

}  // namespace win32test
