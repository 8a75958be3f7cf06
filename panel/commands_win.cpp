// Panel commands: what a release of the left button does on the lit element, the start and the
// abort of a run, and the progress timer's repaints.
#include "panel/panel_win.h"

#include "about/about_win.h"
#include "app/frame_win.h"
#include "app/path_entry_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "compare/rows_win.h"
#include "compare/workers_win.h"

bool (*launchWorker)(uint32_t (*entry)(WindowHandle), HWND mainWindow) = startWorker;

namespace {

// The one filter of the open-file dialog; the literal's own terminator closes the list.
constexpr char AllFiles[] = "All Files\0*.*\0";

void invalidateTop(HWND window, LONG height) {
    RECT area = {0, 0, LONG(win.clientWidth), height};
    InvalidateRect(window, &area, TRUE);
}

// Both Choose buttons start the open-file dialog from pathA, and take its answer from there.
void choosePath(HWND window) {
    if (app.compareMode == FileMode) {
        if (chooseFile(window, app.pathA, AllFiles) == 1)
            SetDlgItemTextA(window, win.hotChooseA ? PathAId : PathBId, app.pathA);
        return;
    }
    char folder[TextSize];
    if (chooseFolder(window, folder)) SetDlgItemTextA(window, PathAId, folder);
}

void cycleMode(HWND window) {
    app.compareMode = (app.compareMode + 1) % 3;
    setupResultColumns(window);
    repaintPanel(window);
}

// False when the field is empty.
bool readField(HWND window, int id, char* path) {
    return GetDlgItemTextA(window, id, path, TextSize) > 0;
}

void startRun(HWND window) {
    emptyResultRows();
    if (!readField(window, PathAId, app.pathA)) return;
    if (app.compareMode == FileMode) {
        if (!readField(window, PathBId, app.pathB)) return;
        beginRun(window, compareFiles);
        return;
    }
    app.similarityThreshold = 95;
    beginRun(window, searchFolder);
}

// Any run under way answers: between two pairs of a folder search the state is the last pair's
// end state, and the search looks at the request before its next entry. The state itself moves
// only from Running, so a state the worker has just set, Idle above all, is never overwritten.
void requestAbort() {
    app.abortRequested = 1;
    uint32_t expected = Running;
    app.runState.compare_exchange_strong(expected, Stopping);
}

} // namespace

void repaintPanel(HWND window) {
    invalidateTop(window, 120);
}

void beginRun(HWND window, uint32_t (*entry)(WindowHandle)) {
    // A press that came as the last run was ending, after it had forgotten its request, may
    // still stand; it must not stop this one.
    app.abortRequested = 0;
    app.runState = Running;
    SetTimer(window, ProgressTimer, 100, nullptr);
    app.progressPercent = 0;
    if (launchWorker(entry, window)) return;
    app.runState = Idle;
    KillTimer(window, ProgressTimer);
    repaintPanel(window); // the timer that would have brought back the Idle face is gone
    MessageBoxA(window, "The comparison could not be started.", "Pairmark.exe",
                MB_OK | MB_ICONERROR);
}

// A lit Choose button or switch acts only while Idle: a flag may be left lit from before a run
// (the pointer jumped onto a field or the list), and during a run pathA and the mode belong to the
// worker. Such a flag then lets the release through to Start/Abort.
void panelClick(HWND window) {
    const bool idle = app.runState == Idle;
    if ((win.hotChooseA || win.hotChooseB) && idle) return choosePath(window);
    if (win.hotModeSwitch && idle) return cycleMode(window);
    if (win.hotStart) return idle ? startRun(window) : requestAbort();
    if (win.hotAbout && !win.aboutOpen) return showAbout(window);
    if (win.hotHelp) openHelp();
}

void progressTick(HWND window, WPARAM timerId) {
    if (timerId != ProgressTimer) return;
    if (app.runState != Idle) {
        invalidateTop(window, 60); // the strip, the name, Abort and the top of the column
        return;
    }
    repaintPanel(window);
    KillTimer(window, ProgressTimer);
}
