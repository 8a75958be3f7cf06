// A double-click on a twin row compares that pair in File mode.
#pragma once

#include <windows.h>

// WM_NOTIFY: NM_DBLCLK opens the focused twin row; every other notification goes to the default.
LRESULT openResultPair(HWND mainWindow, UINT message, WPARAM first, LPARAM second);
