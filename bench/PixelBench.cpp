// The pixel work of one page, piece by piece and without files: the outline
// on the screen, Notepad's Page Down and repaint, and the canvas's round
// trips from the screen to the page buffer and back. One iteration is one
// page.
//
//   build/bench/pixel_bench
//   build/bench/pixel_bench --benchmark_filter=Canvas
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/Scratch.h"
#include "dib/cDIBSection.h"
#include "platform/notepad/NotepadWindow.h"
#include "platform/runtime/BmpCodec.h"
#include "platform/runtime/Form.h"
#include "platform/runtime/Picture.h"
#include "platform/runtime/PictureBox.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user/MessagePump.h"
#include "platform/win32/user32.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPageWidth = 320;
constexpr int kPageHeight = 240;
// The capture region of Notepad placed at 10, 10 with 348 x 298 pixels.
constexpr int kRegionLeft = 15, kRegionTop = 60, kRegionRight = 333, kRegionBottom = 303;

using bench::scratch;

// The sample repeated into a document long enough for every Page Down the
// benchmark makes.
fs::path longDocument() {
    const fs::path p = scratch() / "book.txt";
    if (fs::exists(p)) return p;
    std::ifstream in(FOLIVEX_SAMPLE, std::ios::binary);
    const std::string sample((std::istreambuf_iterator<char>(in)), {});
    std::ofstream out(p, std::ios::binary);
    for (std::size_t written = 0; written < 16u * 1024 * 1024; written += sample.size()) out << sample;
    return p;
}

// A machine with Notepad pinned where the capture run puts it, showing the long document.
struct NotepadMachine {
    win32::MachineScope scope;
    win32::Machine& machine = scope.machine();
    HWND window = 0;
    HWND edit = 0;

    NotepadMachine() {
        machine.drives().mount(u"C:\\Work", scratch());
        longDocument();
        notepad::installNotepad(machine);
        WinExec("notepad C:\\Work\\book.txt", SW_SHOWNORMAL);
        window = FindWindowA(nullptr, machine.codePage().toAnsi(u"BOOK.TXT - Блокнот").c_str());
        SetWindowPos(window, HWND_TOPMOST, 10, 10, 348, 298, 0);
        edit = FindWindowExA(window, 0, "Edit", nullptr);
        win32::pumpMessages(machine);
    }

    void pageDown() {
        const LRESULT before = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
        keybd_event(VK_NEXT, 0, 0, 0);
        keybd_event(VK_NEXT, 0, KEYEVENTF_KEYUP, 0);
        win32::pumpMessages(machine);
        // At the end of the book: back to its start, as the run would begin anew.
        if (SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0) == before) SendMessageA(edit, WM_VSCROLL, SB_TOP, 0);
    }
};

// The capture region outlined in red on the screen, one SetPixel a border
// pixel, as the program draws it.
void Outline(benchmark::State& state) {
    win32::MachineScope scope;
    for (auto _ : state) {
        const HDC screen = GetDC(0);
        for (int x = kRegionLeft; x <= kRegionRight; ++x) {
            SetPixel(screen, x, kRegionTop, RGB(255, 0, 0));
            SetPixel(screen, x, kRegionBottom, RGB(255, 0, 0));
        }
        for (int y = kRegionTop; y <= kRegionBottom; ++y) {
            SetPixel(screen, kRegionLeft, y, RGB(255, 0, 0));
            SetPixel(screen, kRegionRight, y, RGB(255, 0, 0));
        }
        ReleaseDC(0, screen);
    }
}
BENCHMARK(Outline)->Unit(benchmark::kMicrosecond);

// Page Down in Notepad: the next page's text drawn, then painted into the
// window and onto the screen.
void NotepadPageDown(benchmark::State& state) {
    NotepadMachine m;
    for (auto _ : state) m.pageDown();
}
BENCHMARK(NotepadPageDown)->Unit(benchmark::kMicrosecond);

// The canvas's pixel steps of one page, in the run's order, with the file
// write and read left out: clear, copy from the screen, the 24-bit rows of
// the bitmap file, clear, the file's picture as the canvas's picture, the
// page buffer made from it, and the window painting the canvas anew.
void CanvasRoundTrip(benchmark::State& state) {
    NotepadMachine m;
    runtime::Form form(runtime::FormLayout{u"Folivex", 47, 676, 339, 311, RGB(224, 224, 224), {}});
    runtime::PictureBox& canvas =
        form.add<runtime::PictureBox>(8, 8, kPageWidth + 4, kPageHeight + 4, RGB(224, 224, 224), 2);
    form.Show();
    const std::vector<std::uint8_t> first(runtime::bmp24FileSize(kPageWidth, kPageHeight), 0x80);
    std::vector<std::uint8_t> file(first);
    runtime::writeBmp24Header(file.data(), kPageWidth, kPageHeight);
    canvas.setPicture(runtime::LoadPictureData(file));
    auto dib = std::make_shared<dib::cDIBSection>();
    win32::pumpMessages(m.machine);

    for (auto _ : state) {
        canvas.Cls();
        const HWND desktop = GetDesktopWindow();
        const HDC screen = GetDC(desktop);
        BitBlt(canvas.hDC(), 0, 0, kRegionRight - kRegionLeft + 1, kRegionBottom - kRegionTop + 1, screen, kRegionLeft,
               kRegionTop, SRCCOPY);
        ReleaseDC(desktop, screen);

        // What SavePicture asks of the canvas's image for the bitmap file.
        const runtime::Picture image = canvas.Image();
        BITMAP bm{};
        GetObjectA(image->Handle(), static_cast<int>(sizeof bm), &bm);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = bm.bmWidth;
        bi.bmiHeader.biHeight = bm.bmHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        bi.bmiHeader.biCompression = BI_RGB;
        const HDC dc = GetDC(0);
        GetDIBits(dc, image->Handle(), 0, static_cast<UINT>(bm.bmHeight), file.data() + 54, &bi, DIB_RGB_COLORS);
        ReleaseDC(0, dc);

        canvas.Cls();
        canvas.setPicture(runtime::LoadPictureData(file));
        dib->CreateFromPicture(canvas.picture());
        benchmark::DoNotOptimize(dib->DIBSectionBitsPtr());
        win32::pumpMessages(m.machine);
    }
}
BENCHMARK(CanvasRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

FOLIVEX_BENCH_MAIN()
