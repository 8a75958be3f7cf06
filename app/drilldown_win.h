// A double-click on a twin row compares that pair in File mode; Back returns to the search.
#pragma once

#include <windows.h>

// Compares the pair of the list's row `row` (as shown) in File mode, when a folder mode is on, no
// job is going and both of its first cells are filled; whether it did. The search is kept.
bool compareRow(HWND mainWindow, int row);
// Opens the byte view of the latest comparison at the list's row `row` (as shown), when it
// is a run or the bytes past the shorter file; whether it did.
bool showRowBytes(HWND mainWindow, int row);
// WM_NOTIFY: NM_DBLCLK opens the focused row (its bytes, or its twin pair); every other
// notification goes to the default.
LRESULT openResultPair(HWND mainWindow, UINT message, WPARAM first, LPARAM second);
// Whether Back applies: Idle in File mode, with the search a drill-down left kept.
bool canGoBack();
// Shows the kept search again, with its order, selection and scroll place; whether it did.
bool goBack(HWND mainWindow);
