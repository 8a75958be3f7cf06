// What the window shows in each mode: the result columns, field A's tip, the fields' states.
#include "app/modes_win.h"

#include <algorithm>

#include "app/job_face_win.h"
#include "app/folder_options_win.h"
#include "app/moved_option_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "base/text.h"
#include "compare/run_row.h"
#include "panel/panel_win.h"
#include "results/rows_win.h"
#include "ui/dpi_win.h"
#include "ui/tips_win.h"

namespace {

// Widths at 96 dpi of the columns of each mode's table (compare/run_row.h). Details, and File A
// with File B, stretch to fill the list (fitColumns).
constexpr int fileWidths[RunColumns] = {65, 65, 360};
// The "%" and "Set" headings have room for the order's arrow beside them.
constexpr int folderWidths[TwinColumns] = {230, 230, 60, 50, 75};

// Position and Length in pixels: wide enough for the digits of the larger file of the job in
// hand, and never below their given width.
int numberColumnWidth;

void setColumnWidth(int column, int width) {
    SendMessageA(resultList, LVM_SETCOLUMNWIDTH, column, width > 0 ? width : 0);
}

void insertColumns(uint32_t mode, const int* widths) {
    const ModeColumns& columns = modeColumns(mode);
    for (int place = 0; place < columns.count; ++place) {
        win.columnRecord = {};
        win.columnRecord.mask = LVCF_TEXT | LVCF_WIDTH;
        win.columnRecord.pszText = const_cast<char*>(columns.headings[place]);
        win.columnRecord.cx = scaled(widths[place]);
        SendMessageA(resultList, LVM_INSERTCOLUMNA, place,
                     reinterpret_cast<LPARAM>(&win.columnRecord));
    }
}

// Size has room for its widest cell, two sizes of three digits and their units, so that no
// size is ever cut short ("2.9 KB / 3.0 ..."): 8 is the widest digit of most fonts.
int sizeColumnWidth() {
    int widest = scaled(folderWidths[SizeColumn]);
    for (const char* cell : {"888 bytes / 888 bytes", "88.8 MB / 88.8 MB", "888 MB / 888 MB"})
        widest = std::max(widest, int(SendMessageA(resultList, LVM_GETSTRINGWIDTHA, 0,
                                                   reinterpret_cast<LPARAM>(cell))) +
                                      scaled(16)); // the cell's margins
    return widest;
}

// The folder modes share one folder; File mode has its own File A.
bool sameFieldA(uint32_t one, uint32_t other) {
    return (one == FileMode) == (other == FileMode);
}

} // namespace

void changeMode(HWND window, uint32_t mode) {
    if (!sameFieldA(app.compareMode, mode)) {
        const bool leavingFiles = app.compareMode == FileMode;
        GetDlgItemTextA(window, PathAId, leavingFiles ? win.fileModePathA : win.folderModePath,
                        TextSize);
        SetDlgItemTextA(window, PathAId, leavingFiles ? win.folderModePath : win.fileModePathA);
    }
    // The rows of the mode left are kept aside, as a drill-down keeps its search: Back, or the
    // switch set to that mode again, shows them as they were, until a run replaces them.
    const bool toKept = keptViewMode() == mode;
    if (!toKept && app.control.state == Idle && shownRows(shownView->rows) > 0) {
        shownView->inputs.mode = app.compareMode; // the mode they show in, which Back returns to
        keepShownView();
    }
    app.compareMode = mode;
    setupResultColumns(window);
    if (toKept) showKeptView();
    repaintPanel(window, panelScene());
}

void setupResultColumns(HWND window) {
    emptyResultRows(app.compareMode);
    while (SendMessageA(resultList, LVM_DELETECOLUMN, 0, 0)) continue;
    if (app.compareMode == FileMode) {
        insertColumns(FileMode, fileWidths);
        addTip(window, PathAId,
               "File A: the first file to compare (Ctrl+O chooses one, Enter "
               "starts)");
    } else {
        insertColumns(app.compareMode, folderWidths);
        addTip(window, PathAId,
               "The folder to search for twins (Ctrl+O chooses one, Enter "
               "starts)");
    }
    fitColumns();
    refreshControls(window);
    refreshPanelTips(window, panelScene());
}

// The room is the list's inside less a vertical scroll bar while it has none: the bar that comes
// with the rows then takes that room, and no horizontal bar appears.
void fitColumns() {
    RECT inside;
    if (!GetClientRect(resultList, &inside)) return;
    int room = inside.right;
    if (!(GetWindowLongPtrA(resultList, GWL_STYLE) & WS_VSCROLL))
        room -= systemMetricFor(win.dpi, SM_CXVSCROLL);
    // The fixed columns too, for a window whose density has changed.
    if (app.compareMode == FileMode) {
        const int numbers = std::max(numberColumnWidth, scaled(fileWidths[0]));
        setColumnWidth(0, numbers);
        setColumnWidth(1, numbers);
        setColumnWidth(2, room - 2 * numbers);
        return;
    }
    int paths = room;
    for (int column = 2; column < TwinColumns; ++column) {
        int width = column == SizeColumn ? sizeColumnWidth() : scaled(folderWidths[column]);
        setColumnWidth(column, width);
        paths -= width;
    }
    setColumnWidth(0, paths / 2);
    setColumnWidth(1, paths - paths / 2);
}

void fitNumberColumns(const char* fileA, const char* fileB) {
    uint64_t largest = 0;
    for (const char* path : {fileA, fileB}) {
        WIN32_FILE_ATTRIBUTE_DATA facts;
        if (GetFileAttributesExA(path, GetFileExInfoStandard, &facts))
            largest = std::max(largest, (uint64_t(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow);
    }
    char digits[24], cell[MovedNumberSize];
    formatDecimal(largest, digits);
    for (char* digit = digits; *digit; ++digit) *digit = '8'; // the widest digit of most fonts
    // With moved bytes allowed a row names its place in both files, "1000 / 1001".
    copyText(digits, cell);
    if (app.request.movedBytes) appendText(appendText(cell, " / "), digits);
    // The list's own margins on either side of a cell's text.
    numberColumnWidth =
        int(SendMessageA(resultList, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(cell))) +
        scaled(16);
    fitColumns();
}

// The work is done on the interface thread, so that the focus (which belongs to that thread) can
// move and the panel shows the new face at once.
void refreshControls(HWND window) {
    SendMessageA(window, JobStateMessage, 0, 0);
}

void showJobState(HWND window) {
    const bool idle = app.control.state == Idle;
    const bool fieldBShown = idle && app.compareMode == FileMode; // field B is FileMode's only
    HWND fieldA = GetDlgItem(window, PathAId), fieldB = GetDlgItem(window, PathBId);
    HWND focus = GetFocus();
    const bool inOptions = focus && (focus == win.subfoldersBox || focus == win.thresholdField);
    const bool inMoved = isMovedOption(focus);
    // A disabled or hidden field would leave the keys nowhere: during a job the window keeps them
    // (Esc aborts) and hands them back to field A when the job is over.
    if (!idle && (focus == fieldA || focus == fieldB || inOptions || inMoved))
        SetFocus(window);
    else if ((!fieldBShown && focus == fieldB) || (app.compareMode == FileMode && inOptions))
        SetFocus(fieldA);
    EnableWindow(fieldA, idle);
    ShowWindow(fieldB, fieldBShown ? SW_SHOWNORMAL : SW_HIDE);
    EnableWindow(fieldB, fieldBShown);
    showFolderOptions(app.compareMode != FileMode, idle);
    showMovedOption(idle);
    // After a run the keys go to its rows, where the next step is (Enter, the menu, Ctrl+C).
    bool rows = SendMessageA(resultList, LVM_GETITEMCOUNT, 0, 0) > 0;
    if (idle && GetFocus() == window) SetFocus(rows ? resultList : fieldA);
    refreshPanelTips(window, panelScene());
    showJobFace(window);
}
