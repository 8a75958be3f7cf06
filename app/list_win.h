// The result list's notifications to the main window.
#pragma once

#include <windows.h>

// WM_NOTIFY: the list's requests for cells and the user's acts on its rows; every other
// notification goes to the default.
LRESULT resultListNotify(HWND mainWindow, UINT message, WPARAM first, LPARAM second);
