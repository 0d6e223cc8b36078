// Window, input, message box and clipboard functions of the emulated machine.
#pragma once

#include "platform/win32/types/BaseTypes.h"
#include "platform/win32/types/UserTypes.h"

extern "C" {

// Makes a window. Nothing on this machine draws a frame for a window: its
// owner draws all of it, so the client area is the whole window and client
// coordinates are window coordinates. The owner is a win32::WindowClient
// (platform/win32/user/WindowClient.h) passed as param, the creation parameter;
// the machine calls it to paint and with input, and does not own it.
// WS_CHILD makes a child of parent (x, y in the parent's window
// coordinates): it has no place in the z-order, its parent draws it, and
// it goes when its parent goes. Otherwise the window is top-level at x, y
// on the screen, on top of the normal band, hidden until shown (WS_VISIBLE
// shows and activates it at once). The class name is the one FindWindowA
// compares; it needs no registering. Fails with 0 for a parent that is not
// a window.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// SW_HIDE hides a top-level window; every other command shows it and, but
// for SW_SHOWNOACTIVATE and SW_SHOWMINNOACTIVE, activates it. Nonzero when
// the window was visible before.
BOOL ShowWindow(HWND window, int command);
// Destroys the window and its children; what it covered is repainted.
BOOL DestroyWindow(HWND window);

HWND GetDesktopWindow();
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

HWND FindWindowA(LPCSTR className, LPCSTR title);
// parent 0 (or the desktop window): top-level windows, top to bottom;
// otherwise the parent's child windows in the order they were made. The
// search starts after childAfter, which must then be one of them.
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR title);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL IsWindow(HWND window);
// Paints the window at once if part of it waits to be painted; input stays queued.
BOOL UpdateWindow(HWND window);
// Marks part of a top-level window (client coordinates; null: all of it) to
// be painted at the next UpdateWindow or message pump. The whole window is
// repainted by its owner's paint; a part only, by its paintDamage. erase
// has no effect: the owner paints every pixel.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// {0, 0, width, height}: the whole window is its client area.
BOOL GetClientRect(HWND window, RECT* rect);
HWND GetForegroundWindow();
// Activates a top-level window and gives it the keyboard focus, bringing it
// to the top of its band (normal or top-most) as an activated window comes.
// Gives the window that was active before (0 if none), or 0 when window is
// not a top-level window.
HWND SetActiveWindow(HWND window);
// The z-order, top to bottom. Top-level windows (hidden ones too) are the
// desktop window's children; a window's children stand in the order they
// were made, the first on top. GetTopWindow(window) is GetWindow(window,
// GW_CHILD); window 0 means the desktop. No window here has an owner:
// GW_OWNER gives 0, as does an unknown command.
HWND GetTopWindow(HWND window);
HWND GetWindow(HWND window, UINT command);
// GWL_STYLE: WS_CHILD for a child window, WS_VISIBLE while the window is
// shown; GWL_EXSTYLE: WS_EX_TOPMOST in the top-most band. Another index
// gives 0 and ERROR_INVALID_INDEX.
LONG GetWindowLongW(HWND window, int index);
HWND GetFocus();
int GetWindowTextA(HWND window, LPSTR text, int size);
int GetWindowTextW(HWND window, LPWSTR text, int size);
int GetWindowTextLengthW(HWND window);

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Hands the message to the window's own handler at once and returns its
// answer; 0 for a window that does not exist. None of the messages the
// machine's windows answer carries text, so both forms pass them as they are.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL CloseClipboard();
}
