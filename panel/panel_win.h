// The control panel: the custom-drawn band above the result list and its commands.
#pragma once

#include <windows.h>

#include <cstdint>

#include "compare/host.h"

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

// Starts a run of `entry` (compareFiles or searchFolder) on a worker, as Start and the drill-down
// do once pathA (and pathB) hold its paths: Running, the progress timer, progress 0. A worker
// that cannot be started leaves the program Idle and tells the user.
void beginRun(HWND window, uint32_t (*entry)(WindowHandle));
// Starts the worker thread; a test may put a failing one in its place.
extern bool (*launchWorker)(uint32_t (*entry)(WindowHandle), HWND mainWindow);
// Repaints the whole panel, erased: for what a mode change or a run's end must remove.
void repaintPanel(HWND window);
