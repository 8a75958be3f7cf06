// What every command of the main window does: Start, Abort, Choose, the mode switch, Help and
// About, whether a click on the panel, a key or the command line gives it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "compare/job.h"
#include "panel/panel_win.h"

// Carries out what the element stands for, as a click on it or its key does; an element whose
// command does not fit the job state does nothing.
void carryOut(HWND window, PanelElement element);

// Starts a job of `entry` (compareFiles or searchFolder) on a worker in the window's mode, as
// Start and the drill-down do once app.request holds its paths: Running, the progress timer,
// progress 0. A worker that cannot be started leaves the program Idle and tells the user.
void beginJob(HWND window, uint32_t (*entry)(const Job&));
// Starts the job app.request asks for in the window's mode (twins/moved.h: entryFor), the
// comparison or the search, with moved bytes allowed or not.
void beginRequestedJob(HWND window);
