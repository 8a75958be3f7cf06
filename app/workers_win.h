// Starting the worker thread of a job.
#pragma once

#include <windows.h>

#include "compare/job.h"

// Runs `entry` (compareFiles or searchFolder) as the window's job (app.request and app.control,
// its rows to the result list) on a new thread that nobody waits for; false when the thread
// could not be created.
bool startWorker(uint32_t (*entry)(const Job&), HWND mainWindow);
