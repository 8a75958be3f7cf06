// The control panel: the custom-drawn band above the result list and its commands.
#pragma once

#include <windows.h>

#include <cstdint>

#include "compare/run.h"
#include "panel/layout_win.h"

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
// Draws the panel into `dc`; behind both WM_PAINT and WM_PRINTCLIENT. True when it drew the run
// face.
bool paintPanelContent(HDC dc);
// The progress figures the run face shows under the strip (ProgressFiguresSize bytes).
void progressFigures(char* text);
// Draws a button or the switch of `kind` centred in `place`, lit when `hot`.
void drawPanelButton(HDC paintContext, HDC memoryContext, ButtonKind kind, const RECT& place,
                     uint32_t hot, const char* caption);

// WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSELEAVE, WM_TIMER.
void trackPointer(HWND window, LPARAM position);
void panelPress(HWND window, LPARAM position);
void panelRelease(HWND window, LPARAM position);
void pointerLeft(HWND window);
void progressTick(HWND window, WPARAM timerId);
// Puts out every lit element: the pointer has left the panel, or a dialog has taken it.
void darkenAll(HWND window);
// The hover flag of an element that lights; null for the others.
uint32_t* hotFlagOf(PanelElement element);
// The element at client pixel (x, y) for the Idle face (`idleFace`) or the run face.
PanelElement elementAt(uint32_t x, uint32_t y, bool idleFace);

// The tips of the panel's buttons and switch for the layout, the mode and the run state.
void refreshPanelTips(HWND window);

// Carries out what the element stands for, as a click on it or its key does; an element whose
// command does not fit the run state does nothing.
void carryOut(HWND window, PanelElement element);

// Starts a run of `entry` (compareFiles or searchFolder) on a worker in the window's mode, as
// Start and the drill-down do once app.request holds its paths: Running, the progress timer,
// progress 0. A worker that cannot be started leaves the program Idle and tells the user.
void beginRun(HWND window, uint32_t (*entry)(const Run&));
// Starts the worker thread; a test may put a failing one in its place.
extern bool (*launchWorker)(uint32_t (*entry)(const Run&), HWND mainWindow);
// Repaints the whole panel, erased: for what a mode change or a run's end must remove.
void repaintPanel(HWND window);
// Brings the panel's face in line with the run state at once, not at the timer's next tick.
void showRunFace(HWND window);
