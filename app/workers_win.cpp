// Starting the worker thread of a job, with the window as its host.
#include "app/workers_win.h"

#include "app/modes_win.h"
#include "app/state.h"
#include "results/rows_win.h"

namespace {

struct WorkerStart {
    uint32_t (*entry)(const Job&);
    HWND mainWindow;
};

// Only one worker runs at a time, so one record carries the start to the new thread.
WorkerStart pendingStart;

void refreshMainWindow() {
    refreshControls(pendingStart.mainWindow);
}

const JobHost windowHost = {refreshMainWindow, listClearRows,    listWriteRow,
                            listWriteRunRow,   listWriteTwinRow, listReportNotEnoughMemory,
                            listFinishRows};

DWORD WINAPI runWorker(void*) {
    pendingStart.entry({&app.request, &app.control, &windowHost});
    return 0;
}

} // namespace

bool startWorker(uint32_t (*entry)(const Job&), HWND mainWindow) {
    pendingStart = {entry, mainWindow};
    HANDLE thread = CreateThread(nullptr, 0, runWorker, nullptr, 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread); // the worker runs detached
    return true;
}
