// Window, input, message box and clipboard functions of the emulated machine.
#pragma once

#include "platform/win32/Types.h"

extern "C" {

HWND GetDesktopWindow();
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

HWND FindWindowA(LPCSTR className, LPCSTR title);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL IsWindow(HWND window);
HWND GetForegroundWindow();
HWND GetFocus();
int GetWindowTextA(HWND window, LPSTR text, int size);

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);

constexpr UINT WM_CLOSE = 0x0010;
BOOL PostMessageW(HWND window, UINT message, ULONG_PTR wParam, ULONG_PTR lParam);

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL CloseClipboard();
}
