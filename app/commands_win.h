// What every command of the main window does: Start, Abort, Choose, the mode switch, Help and
// About, whether a click on the panel, a key or the command line gives it, and the panel's face
// following the run state.
#pragma once

#include <windows.h>

#include <cstdint>

#include "compare/job.h"
#include "panel/panel_win.h"

// The panel as the window has it now: its client size and density, the mode and the run.
PanelScene panelScene();

// Carries out what the element stands for, as a click on it or its key does; an element whose
// command does not fit the run state does nothing.
void carryOut(HWND window, PanelElement element);

// Starts a run of `entry` (compareFiles or searchFolder) on a worker in the window's mode, as
// Start and the drill-down do once app.request holds its paths: Running, the progress timer,
// progress 0. A worker that cannot be started leaves the program Idle and tells the user.
void beginJob(HWND window, uint32_t (*entry)(const Job&));
// Starts the run app.request asks for in the window's mode (twins/moved.h: entryFor), the
// comparison or the search, with moved bytes allowed or not.
void beginRequestedJob(HWND window);
// Starts the worker thread; a test may put a failing one in its place.
extern bool (*launchWorker)(uint32_t (*entry)(const Job&), HWND mainWindow);
// Brings the panel's face in line with the run state at once, not at the timer's next tick.
void showJobFace(HWND window);
// WM_TIMER: the progress timer repaints the run face, and once the run is over the whole panel.
void progressTick(HWND window, WPARAM timerId);
