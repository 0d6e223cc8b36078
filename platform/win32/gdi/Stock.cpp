/*
 * Fills a machine's stock table with the bitmap and brushes it starts with, each owned by the
 * object table and known to the stock table by its handle. The GUI font is not among them; text
 * drawing makes it when first needed.
 */
#include "platform/win32/gdi/Stock.h"

#include "platform/win32/Machine.h"
#include "platform/win32/gdi/GdiObjects.h"

namespace win32::gdi {

void createStockObjects(Machine& machine) {
    auto& objects = machine.objects();
    auto& stock = machine.stock();

    auto mono = std::make_unique<Bitmap>();
    mono->surface = pixels::Surface(1, 1, pixels::Format::Mono1);
    mono->surface.setPixel(0, 0, RGB(255, 255, 255));
    mono->stock = true;
    stock.monoBitmap = objects.add(std::move(mono));

    // The order is that of the stock brush numbers, since the index is also the slot in the table.
    // The last entry belongs to NULL_BRUSH, which is marked hollow.
    const COLORREF colours[6] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                 RGB(64, 64, 64),    RGB(0, 0, 0),       RGB(0, 0, 0)};
    for (int i = 0; i < 6; ++i) {
        auto b = std::make_unique<Brush>();
        b->color = colours[i];
        b->hollow = i == NULL_BRUSH;
        b->stock = true;
        stock.brushes[i] = objects.add(std::move(b));
    }
    auto dcBrush = std::make_unique<Brush>();
    dcBrush->dcBrush = true;
    dcBrush->stock = true;
    stock.dcBrush = objects.add(std::move(dcBrush));
}

}  // namespace win32::gdi
