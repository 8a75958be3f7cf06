// The main window's children, their layout on every resize, tool tips and "On Top Toggle".
#pragma once

#include <windows.h>

#include <cstdint>

void createChildren(HWND window);
void layoutChildren(LPARAM size);
void toggleOnTop(HWND window);

// The least client size at which the panel is whole, at 96 dpi.
constexpr int LeastClientWidth = 300, LeastClientHeight = 200;
// WM_GETMINMAXINFO and WM_DPICHANGED.
void limitWindowSize(HWND window, MINMAXINFO* limits);
void changeDpi(HWND window, uint32_t dpi, const RECT& suggested);
