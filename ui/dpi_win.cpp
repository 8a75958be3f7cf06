// Pixel density: what a window's is, and sizes given at 96 dpi scaled to a density.
#include "ui/dpi_win.h"

namespace {

// user32 of Windows 10 1607 and later has these; Windows 7 and 8, and some Wine versions, do not,
// so they are looked up rather than linked.
template <typename Function> Function fromUser32(const char* name) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    return user32
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
               : nullptr;
}

} // namespace

uint32_t windowDpi(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const DpiForWindow dpiForWindow = fromUser32<DpiForWindow>("GetDpiForWindow");
    if (dpiForWindow && window) {
        UINT dpi = dpiForWindow(window);
        if (dpi) return dpi;
    }
    HDC screen = GetDC(nullptr); // the system's density, which a window without its own API has
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? uint32_t(dpi) : 96;
}

int scaledFor(uint32_t dpi, int pixels) {
    return MulDiv(pixels, dpi ? int(dpi) : 96, 96);
}

int systemMetricFor(uint32_t dpi, int index) {
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    static const MetricsForDpi metricsForDpi = fromUser32<MetricsForDpi>("GetSystemMetricsForDpi");
    if (metricsForDpi && dpi) return metricsForDpi(index, dpi);
    return GetSystemMetrics(index);
}

void outerSizeFor(HWND window, uint32_t dpi, int clientWidth, int clientHeight, SIZE* outer) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const AdjustForDpi adjustForDpi = fromUser32<AdjustForDpi>("AdjustWindowRectExForDpi");
    RECT frame = {0, 0, clientWidth, clientHeight};
    const DWORD style = DWORD(GetWindowLongPtrA(window, GWL_STYLE));
    const DWORD extended = DWORD(GetWindowLongPtrA(window, GWL_EXSTYLE));
    if (!(adjustForDpi && dpi && adjustForDpi(&frame, style, FALSE, extended, dpi)))
        AdjustWindowRectEx(&frame, style, FALSE, extended);
    *outer = {frame.right - frame.left, frame.bottom - frame.top};
}
