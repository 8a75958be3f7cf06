// The window's pixel density: what it is, and layout sizes scaled to it. Sizes in the code are
// pixels at 96 dpi; scaled() gives them for the density the window is shown at.
#include "app/frame_win.h"

#include "app/window_state_win.h"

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

int scaled(int pixels) {
    return MulDiv(pixels, win.dpi ? int(win.dpi) : 96, 96);
}

int systemMetric(int index) {
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    static const MetricsForDpi metricsForDpi = fromUser32<MetricsForDpi>("GetSystemMetricsForDpi");
    if (metricsForDpi && win.dpi) return metricsForDpi(index, win.dpi);
    return GetSystemMetrics(index);
}

void outerSizeFor(HWND window, int clientWidth, int clientHeight, SIZE* outer) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const AdjustForDpi adjustForDpi = fromUser32<AdjustForDpi>("AdjustWindowRectExForDpi");
    RECT frame = {0, 0, clientWidth, clientHeight};
    const DWORD style = DWORD(GetWindowLongPtrA(window, GWL_STYLE));
    const DWORD extended = DWORD(GetWindowLongPtrA(window, GWL_EXSTYLE));
    if (!(adjustForDpi && win.dpi && adjustForDpi(&frame, style, FALSE, extended, win.dpi)))
        AdjustWindowRectEx(&frame, style, FALSE, extended);
    *outer = {frame.right - frame.left, frame.bottom - frame.top};
}
