// The main window's commands: what a click or a key does with a panel element, the start and the
// abort of a job.
#include "app/commands_win.h"

#include <cstring>

#include "about/about_win.h"
#include "app/folder_list_win.h"
#include "app/folder_options_win.h"
#include "app/job_face_win.h"
#include "app/layer_win.h"
#include "app/modes_win.h"
#include "app/moved_option_win.h"
#include "app/path_entry_win.h"
#include "app/search_figures_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "app/workers_win.h"
#include "base/text.h"
#include "compare/engine.h"
#include "files/files.h"
#include "results/rows_win.h"
#include "twins/moved.h"
#include "twins/search.h"
#include "ui/message_box_win.h"

AppLayer appLayer = {startWorker};

namespace {

// The one filter of the open-file dialog; the literal's own terminator closes the list.
constexpr char AllFiles[] = "All Files\0*.*\0";

// Each Choose button's dialog starts from what its own field holds, and its answer goes there.
void choosePath(HWND window, int fieldId) {
    char path[TextSize];
    GetDlgItemTextA(window, fieldId, path, TextSize);
    if (app.compareMode == FileMode) {
        // File B is most often beside File A.
        char pathA[TextSize] = {};
        if (fieldId == PathBId) GetDlgItemTextA(window, PathAId, pathA, TextSize);
        const char* title = fieldId == PathAId ? "Choose File A" : "Choose File B";
        if (chooseFile(window, path, AllFiles, title, pathA) == 1)
            SetDlgItemTextA(window, fieldId, path);
        return;
    }
    lastListedFolder(window, path);
    if (chooseFolder(window, path)) addFolderToField(window, path);
}

void cycleMode(HWND window) {
    changeMode(window, (app.compareMode + 1) % 3);
}

// False when the field is empty.
bool readField(HWND window, int id, char* path) {
    return GetDlgItemTextA(window, id, path, TextSize) > 0;
}

// A typed path made full, in the field too, before anything reads it: the job, its rows and a
// later drill-down then name the same files whatever the current folder is by then. A path that
// has no full form, or is longer than a text (which only its first part would reach), stays as
// typed, and its job says what became of it.
void makeFieldFull(HWND window, int id) {
    char typed[TextSize], full[TextSize];
    if (GetWindowTextLengthA(GetDlgItem(window, id)) >= int(TextSize)) return;
    if (readField(window, id, typed) && makeFullPath(typed, full) && std::strcmp(typed, full) != 0)
        SetDlgItemTextA(window, id, full);
}

// A Start with a field left empty keeps the rows the user had and says which field needs a path.
void askForPath(HWND window, int fieldId) {
    const char* what = app.compareMode != FileMode ? "the folder to search"
                       : fieldId == PathAId        ? "File A, the first file to compare"
                                                   : "File B, the file to compare with File A";
    char text[160];
    copyText("Nothing to start: give ", text);
    appendText(appendText(text, what),
               ".\nType or paste its path, choose it (Ctrl+O) or drop it here.");
    MessageBoxA(window, text, MessageBoxTitle, MB_OK | MB_ICONINFORMATION);
    darkenAll(window, panelScene()); // the box took the pointer
    SetFocus(GetDlgItem(window, fieldId));
}

// The folder field names one folder (app.request.pathA) or several (its folders); false, the
// user told, when the job cannot start.
bool takeFolders(HWND window) {
    app.request.folderCount = 0;
    if (fieldListsFolders(window)) return takeFolderList(window);
    makeFieldFull(window, PathAId);
    takeFolderOfFile(window);
    if (readField(window, PathAId, app.request.pathA)) return true;
    askForPath(window, PathAId);
    return false;
}

void startJob(HWND window) {
    if (app.compareMode != FileMode) {
        if (!takeFolders(window)) return;
        takeMovedOption();
        if (!takeFolderOptions(window)) return; // a wrong option leaves the rows as they are
        emptyResultRows(app.compareMode);
        dropKeptView(); // a new search replaces the one Back would show
        beginRequestedJob(window);
        return;
    }
    makeFieldFull(window, PathAId);
    makeFieldFull(window, PathBId);
    if (!readField(window, PathAId, app.request.pathA)) return askForPath(window, PathAId);
    takeMovedOption();
    if (!readField(window, PathBId, app.request.pathB)) return askForPath(window, PathBId);
    emptyResultRows(app.compareMode);
    beginRequestedJob(window);
}

} // namespace

void beginRequestedJob(HWND window) {
    app.request.mode = app.compareMode;
    beginJob(window, entryFor(app.request));
}

void beginJob(HWND window, uint32_t (*entry)(const Job&)) {
    app.request.mode = app.compareMode;
    // A press that came as the last job was ending, after it had forgotten its request, may
    // still stand; it must not stop this one.
    prepareJob(app.control);
    SetTimer(window, ProgressTimer, 100, nullptr);
    win.jobStartedAt = GetTickCount64();
    if (app.compareMode == FileMode) fitNumberColumns(app.request.pathA, app.request.pathB);
    showJobFace(window); // "Abort" at once, so a second click at once aborts
    if (appLayer.launchWorker(entry, window)) return;
    app.control.state = Idle;
    showJobFace(window);
    MessageBoxA(window, "The comparison could not be started.", MessageBoxTitle,
                MB_OK | MB_ICONERROR);
    darkenAll(window, panelScene()); // the box took the pointer
}

// The Choose buttons, the switch and About act only while Idle: during a job pathA and the mode
// belong to the worker. A dialog takes the pointer away from the panel, so what was lit goes dark
// when it returns: no later release may meet a light the user no longer sees.
void carryOut(HWND window, PanelElement element) {
    const bool idle = app.control.state == Idle;
    switch (element) {
    case ChooseButtonA:
    case ChooseButtonB:
        if (!idle) return;
        choosePath(window, element == ChooseButtonA ? PathAId : PathBId);
        return darkenAll(window, panelScene());
    case ModeSwitch:
        if (idle) cycleMode(window);
        return;
    case FileLabel:
    case DirectoryLabel:
    case QuickDirLabel:
        if (idle && modeOfLabel(element) != app.compareMode)
            changeMode(window, modeOfLabel(element));
        return;
    case StartButton:
        if (idle) startJob(window);
        return;
    case AbortButton:
        if (!idle) requestStop(app.control);
        return;
    case AboutButton:
        if (!idle || aboutIsOpen()) return;
        showAbout(window, {win.programFolder, win.dataFolder});
        return darkenAll(window, panelScene());
    case HelpButton: openHelp(window, win.programFolder); return;
    default: return;
    }
}
