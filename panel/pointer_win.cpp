// Pointer tracking and panel commands (placeholder until the panel lands).
#include "panel/panel_win.h"

void trackPointer(HWND, LPARAM) {}
void panelClick(HWND) {}
void progressTick(HWND, WPARAM) {}
