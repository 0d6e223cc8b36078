// Window, input, message box and clipboard functions of the emulated machine.
#pragma once

#include "platform/win32/Types.h"

extern "C" {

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
HWND GetForegroundWindow();
HWND GetFocus();
int GetWindowTextA(HWND window, LPSTR text, int size);

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
// Scroll requests of WM_VSCROLL, in the low word of wParam.
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_TOP = 6;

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
