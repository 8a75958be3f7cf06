// What the window shows in each mode: the result columns, field A's tip, the fields' states.
#include "app/frame_win.h"

#include "app/state.h"
#include "app/window_state_win.h"
#include "compare/rows_win.h"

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
    emptyResultRows();
    for (int column = 0; column < 3; ++column) SendMessageA(win.resultList, LVM_DELETECOLUMN, 0, 0);
    if (app.compareMode == FileMode) {
        insertColumns(fileColumns);
        addTip(window, PathAId, "File to be compared");
    } else {
        insertColumns(folderColumns);
        addTip(window, PathAId, "Folder to check");
    }
    refreshControls(window);
}

void refreshControls(HWND window) {
    bool on = app.runState == Idle;
    EnableWindow(GetDlgItem(window, PathAId), on);
    if (app.compareMode != FileMode) on = false; // field B belongs to FileMode only
    ShowWindow(GetDlgItem(window, PathBId), on ? SW_SHOWNORMAL : SW_HIDE);
    EnableWindow(GetDlgItem(window, PathBId), on);
}
