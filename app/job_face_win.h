// The panel's face following the job state: Start or Abort, the progress strip, the figures.
#pragma once

#include <windows.h>

#include "panel/panel_win.h"

// The panel as the window has it now: its client size and density, the mode and the job.
PanelScene panelScene();

// Brings the panel's face in line with the job state at once, not at the timer's next tick.
void showJobFace(HWND window);
// WM_TIMER: the progress timer repaints the job face, and once the job is over the whole panel.
void progressTick(HWND window, WPARAM timerId);
