// Times the report list of the real main window under a comparison: creates the window as
// start-up does, runs the comparison of the two files named on the command line as the Start
// command runs it, and prints the rows listed, the rows per second, and the time the mode switch
// takes to empty the list. Uses only what every version of the window has, so that
// bench/rows.sh can build it against an older one too. Run by bench/twins.sh and bench/rows.sh.
#include <windows.h>

#include <cstdio>

#include "app/startup_win.h"
#include "app/modes_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "base/text.h"
#include "app/workers_win.h"
#include "pump.h"
#include "results/rows_win.h"
#include "compare/engine.h"
#include "twins/search.h"

namespace {

double secondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pairmark-rows-bench FILE_A FILE_B\n");
        return 2;
    }
    startUp();
    copyText(argv[1], app.request.pathA);
    copyText(argv[2], app.request.pathB);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    app.control.state = Running; // as the Start command begins a job, the progress timer included
    SetTimer(win.mainWindow, ProgressTimer, 100, nullptr);
    if (!startWorker(compareFiles, win.mainWindow)) return 2;
    if (!waitForIdle(600000)) {
        std::fprintf(stderr, "pairmark-rows-bench: the run did not end within ten minutes\n");
        return 2;
    }
    double seconds = secondsSince(start);
    int rows = int(SendMessageA(resultList, LVM_GETITEMCOUNT, 0, 0));
    std::printf("%d rows in %.3f s: %.0f rows/s\n", rows, seconds, rows / seconds);
    QueryPerformanceCounter(&start);
    app.compareMode = DirectoryMode; // as the mode switch empties the list
    setupResultColumns(win.mainWindow);
    std::printf("emptied in %.6f s\n", secondsSince(start));
    DestroyWindow(win.mainWindow);
    return 0;
}
