// A top-level test window that paints itself in one colour and records
// every event the machine hands it.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Machine.h"
#include "platform/win32/types/GdiTypes.h"
#include "platform/win32/user/Desktop.h"
#include "platform/win32/user/Frame.h"
#include "platform/win32/user/Window.h"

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

    // Creates the window on the machine's desktop and shows it.
    HWND open(win32::Machine& machine, std::u16string title, const RECT& rect) {
        hwnd = machine.desktop().create(std::move(title), rect, this);
        machine.desktop().show(hwnd, true);
        return hwnd;
    }

    COLORREF colour;
    HWND hwnd = 0;
    int paints = 0;
    int closes = 0;
    std::vector<Key> keys;
    std::vector<Mouse> mouse;
};

}  // namespace win32test
