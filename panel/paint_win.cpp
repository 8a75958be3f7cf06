// Panel painting (placeholder until the panel lands).
#include "panel/panel_win.h"

void paintPanel(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    paintPanelContent(dc);
    EndPaint(window, &paint);
}

void paintPanelContent(HDC) {}
