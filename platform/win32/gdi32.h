// Graphics functions of the emulated machine.
#pragma once

#include "platform/win32/types/BaseTypes.h"
#include "platform/win32/types/GdiTypes.h"

extern "C" {

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
HGDIOBJ GetStockObject(int which);

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, LPCVOID bits);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// 24-bit transfers between a bitmap and caller memory laid out as the header says.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPCVOID bits, const BITMAPINFO* info, UINT usage);

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

HBRUSH CreateSolidBrush(COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
// The colour the stock DC_BRUSH paints with in this DC; white in a new DC.
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);

HFONT CreateFontIndirectW(const LOGFONTW* font);
// Makes the fonts of a font file (a machine path) available to this machine's
// programs by their family name; returns how many were added (0 on failure).
int AddFontResourceExA(LPCSTR path, DWORD flags, LPVOID reserved);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
// ETO_OPAQUE fills rect with the background colour, ETO_CLIPPED keeps the
// text inside it; either needs rect. Other options and per-character
// advances (dx) are not supported: the call fails.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);
// Fits as many characters as `maxExtent` allows; `extents` gets the width
// after each character.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int length, int maxExtent, int* fit, int* extents, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, int* widths);
}
