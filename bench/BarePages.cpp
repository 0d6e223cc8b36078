#include "BarePages.h"

#include <sys/resource.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>

#include "app/Form1.h"
#include "platform/runtime/Picture.h"
#include "platform/win32/gdi32.h"
#include "platform/win32/user32.h"

namespace bench_support {

BgrPage pixelsOf(const app::Form1& form) {
    BgrPage page;
    const HBITMAP bitmap = form.Picture2.picture()->Handle();
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    page.width = info.bmWidth;
    page.height = info.bmHeight;
    page.stride = (page.width * 3 + 3) / 4 * 4;
    page.bytes.resize(static_cast<std::size_t>(page.stride) * static_cast<std::size_t>(page.height));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = page.width;
    bi.bmiHeader.biHeight = page.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(0);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(page.height), page.bytes.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return page;
}

BareCost bareEncode(const std::vector<BgrPage>& pages) {
    tjhandle tj = tjInitCompress();
    unsigned long capacity = 0;
    for (const BgrPage& p : pages) capacity = std::max(capacity, tjBufSize(p.width, p.height, TJSAMP_420));
    unsigned char* out = tjAlloc(static_cast<int>(capacity));
    BareCost cost;
    const double cpuBefore = cpuSeconds(RUSAGE_THREAD);
    const auto start = std::chrono::steady_clock::now();
    for (const BgrPage& p : pages) {
        unsigned long size = capacity;
        tjCompress2(tj, p.bytes.data(), p.width, p.stride, p.height, TJPF_BGR, &out, &size, TJSAMP_420, 90,
                    TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC);
        cost.bytes += size;
    }
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpuSeconds = cpuSeconds(RUSAGE_THREAD) - cpuBefore;
    tjFree(out);
    tjDestroy(tj);
    return cost;
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace bench_support
