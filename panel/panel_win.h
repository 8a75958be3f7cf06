// The control panel: the custom-drawn band above the result list and its commands.
#pragma once

#include <windows.h>

#include <cstdint>

// The kinds of panel element drawPanelButton can put on the screen.
enum ButtonKind : uint32_t {
    SmallButton = 0,
    BigButton = 1,
    SwitchFile = 2,      // the switch as stored
    SwitchDirectory = 3, // mirrored left to right
    SwitchQuickDir = 4,  // turned through 180 degrees
};

// WM_PAINT.
void paintPanel(HWND window);
// Draws the panel into `dc`; behind both WM_PAINT and WM_PRINTCLIENT.
void paintPanelContent(HDC dc);
void drawPanelButton(HDC paintContext, HDC memoryContext, ButtonKind kind, int top, int left,
                     uint32_t hot, const char* caption);

// WM_MOUSEMOVE, WM_LBUTTONUP, WM_TIMER.
void trackPointer(HWND window, LPARAM position);
void panelClick(HWND window);
void progressTick(HWND window, WPARAM timerId);
