// Starting the worker thread of a run.
#pragma once

#include <windows.h>

#include "compare/engine.h"

// Runs `entry` (compareFiles or searchFolder) on a new thread that nobody waits for; false when
// the thread could not be created.
bool startWorker(uint32_t (*entry)(WindowHandle), HWND mainWindow);
