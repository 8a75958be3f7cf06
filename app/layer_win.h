// The window's seams: what tests may put in the place of the system's answers to the window's own
// requests, in one table, as the file layer has its operations. The program never changes it;
// commands_win.cpp holds it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "compare/job.h"

struct AppLayer {
    // Starts the worker thread of a job of `entry`, with `mainWindow` as its host's window; false
    // when the system gives no thread. Tests put a failing one, or a recorder, in its place.
    bool (*launchWorker)(uint32_t (*entry)(const Job&), HWND mainWindow);
};

extern AppLayer appLayer;
