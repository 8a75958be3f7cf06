// What the window shows in each mode: the result columns, field A's tip, the fields' states.
#include "app/frame_win.h"

#include "app/state.h"
#include "app/window_state_win.h"
#include "panel/panel_win.h"

namespace {

struct ColumnSpec {
    const char* text;
    int width;
};

constexpr ColumnSpec fileColumns[] = {{"Position", 65}, {"Length", 65}, {"Details", 360}};
constexpr ColumnSpec folderColumns[] = {{"File A", 230}, {"File B", 230}, {"%", 40}};

void insertColumns(const ColumnSpec (&columns)[3]) {
    for (int place = 0; place < 3; ++place) {
        win.columnRecord = {};
        win.columnRecord.mask = LVCF_TEXT | LVCF_WIDTH;
        win.columnRecord.pszText = const_cast<char*>(columns[place].text);
        win.columnRecord.cx = columns[place].width;
        SendMessageA(win.resultList, LVM_INSERTCOLUMNA, place,
                     reinterpret_cast<LPARAM>(&win.columnRecord));
    }
}

} // namespace

void setupResultColumns(HWND window) {
    SendMessageA(win.resultList, LVM_DELETEALLITEMS, 0, 0);
    for (int column = 0; column < 3; ++column) SendMessageA(win.resultList, LVM_DELETECOLUMN, 0, 0);
    if (app.compareMode == FileMode) {
        insertColumns(fileColumns);
        addTip(window, PathAId, "File to be compared (Ctrl+O chooses one, Enter starts)");
    } else {
        insertColumns(folderColumns);
        addTip(window, PathAId, "Folder to check (Ctrl+O chooses one, Enter starts)");
    }
    refreshControls(window);
}

// The worker calls this as a run starts and ends; the work is done on the interface thread, so
// that the focus (which belongs to that thread) can move and the panel shows the new face at once.
void refreshControls(HWND window) {
    SendMessageA(window, RunStateMessage, 0, 0);
}

void showRunState(HWND window) {
    const bool idle = app.runState == Idle;
    const bool fieldBShown = idle && app.compareMode == FileMode; // field B is FileMode's only
    HWND fieldA = GetDlgItem(window, PathAId), fieldB = GetDlgItem(window, PathBId);
    HWND focus = GetFocus();
    // A disabled or hidden field would leave the keys nowhere: during a run the window keeps them
    // (Esc aborts) and hands them back to field A when the run is over.
    if (!idle && (focus == fieldA || focus == fieldB))
        SetFocus(window);
    else if (!fieldBShown && focus == fieldB)
        SetFocus(fieldA);
    EnableWindow(fieldA, idle);
    ShowWindow(fieldB, fieldBShown ? SW_SHOWNORMAL : SW_HIDE);
    EnableWindow(fieldB, fieldBShown);
    if (idle && GetFocus() == window) SetFocus(fieldA);
    showRunFace(window);
}
