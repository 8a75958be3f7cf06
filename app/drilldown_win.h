// A double-click on a twin row compares that pair in File mode; Back returns to the search.
#pragma once

#include <windows.h>

// Compares the pair of the list's row `row` (as shown) in File mode, when a folder mode is on, no
// run is going and both of its first cells are filled; whether it did. The search is kept.
bool compareRow(HWND mainWindow, int row);
// WM_NOTIFY: NM_DBLCLK opens the focused twin row; every other notification goes to the default.
LRESULT openResultPair(HWND mainWindow, UINT message, WPARAM first, LPARAM second);
// Whether Back applies: Idle in File mode, with the search a drill-down left kept.
bool canGoBack();
// Shows the kept search again, with its order, selection and scroll place; whether it did.
bool goBack(HWND mainWindow);
