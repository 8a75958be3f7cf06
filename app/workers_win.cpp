// Starting the worker thread of a run.
#include "app/workers_win.h"

namespace {

struct WorkerStart {
    uint32_t (*entry)(WindowHandle);
    HWND mainWindow;
};

// Only one worker runs at a time, so one record carries the start to the new thread.
WorkerStart pendingStart;

DWORD WINAPI runWorker(void*) {
    pendingStart.entry(pendingStart.mainWindow);
    return 0;
}

} // namespace

bool startWorker(uint32_t (*entry)(WindowHandle), HWND mainWindow) {
    pendingStart = {entry, mainWindow};
    HANDLE thread = CreateThread(nullptr, 0, runWorker, nullptr, 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread); // the worker runs detached
    return true;
}
