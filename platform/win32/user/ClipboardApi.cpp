// The machine's clipboard. A bitmap handed over belongs to the clipboard
// and is deleted when the clipboard is emptied.
#include "platform/win32/Machine.h"
#include "platform/win32/gdi/GdiObjects.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user/Clipboard.h"
#include "platform/win32/user32.h"

using namespace win32;

namespace {

Clipboard* clipboard() {
    Machine* m = Machine::current();
    return m == nullptr ? nullptr : &m->clipboard();
}

}  // namespace

extern "C" {

// Fails while the clipboard is open, even for the same owner; each successful open needs its
// CloseClipboard.
BOOL OpenClipboard(HWND owner) {
    Clipboard* c = clipboard();
    if (c == nullptr || c->open || c->refuseOpen) return FALSE;
    c->open = true;
    c->owner = owner;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard* c = clipboard();
    if (c == nullptr || !c->open) return FALSE;
    // Only bitmaps need deleting, as SetClipboardData accepts no other format.
    for (auto& [format, handle] : c->data)
        if (format == CF_BITMAP) DeleteObject(handle);
    c->data.clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard* c = clipboard();
    Machine* m = Machine::current();
    // A non-null c means there is a current machine, so m needs no check of its own.
    if (c == nullptr || !c->open || c->refuseData || format != CF_BITMAP) return 0;
    Bitmap* b = m->objects().get<Bitmap>(data);
    // A bitmap still selected into a DC is refused and stays the caller's.
    if (b == nullptr || b->selectedInto != 0) return 0;
    // Handing over the same bitmap again must not delete it, or the map would keep a dead handle.
    if (auto it = c->data.find(format); it != c->data.end() && it->second != data) DeleteObject(it->second);
    c->data[format] = data;
    return data;
}

// The handle returned still belongs to the clipboard, so the caller must not delete it.
HANDLE GetClipboardData(UINT format) {
    Clipboard* c = clipboard();
    if (c == nullptr || !c->open) return 0;
    const auto it = c->data.find(format);
    return it == c->data.end() ? 0 : it->second;
}

BOOL CloseClipboard() {
    Clipboard* c = clipboard();
    if (c == nullptr || !c->open) return FALSE;
    // The data stays for the next open.
    c->open = false;
    c->owner = 0;
    return TRUE;
}

}  // extern "C"
