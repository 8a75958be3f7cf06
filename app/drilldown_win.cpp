// The drill-down: a double-click on a twin row of a folder search compares that pair in File
// mode, as if the user had put the two paths into the fields and pressed Start; the search is
// kept, and Back shows it again as the user left it.
#include "app/drilldown_win.h"

#include "app/commands_win.h"
#include "app/modes_win.h"
#include "app/search_figures_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "bytes/byte_view_win.h"
#include "compare/engine.h"
#include "results/list_commands_win.h"
#include "results/rows_win.h"

namespace {

void readCell(int row, int column, char* text) {
    LVITEMA cell = {};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = TextSize;
    text[0] = '\0';
    SendMessageA(resultList, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&cell));
}

void comparePair(HWND mainWindow, const char* fileA, const char* fileB) {
    keepShownView();
    changeMode(mainWindow, FileMode);
    SetDlgItemTextA(mainWindow, PathAId, fileA);
    SetDlgItemTextA(mainWindow, PathBId, fileB);
    GetDlgItemTextA(mainWindow, PathAId, app.request.pathA, TextSize);
    GetDlgItemTextA(mainWindow, PathBId, app.request.pathB, TextSize);
    beginRequestedJob(mainWindow); // as the search was asked: with moved bytes or without
}

} // namespace

bool compareRow(HWND mainWindow, int row) {
    // The list, pathA and pathB belong to a running worker; only the folder modes' rows hold a
    // pair.
    if (app.compareMode == FileMode || app.control.state != Idle || row < 0) return false;
    if (!isTwinRow(row)) return false; // the closing row and a file's own row name no pair
    char fileA[TextSize], fileB[TextSize];
    readCell(row, 0, fileA);
    readCell(row, 1, fileB);
    comparePair(mainWindow, fileA, fileB);
    return true;
}

bool showRowBytes(HWND mainWindow, int row) {
    // The rows and the paths the window kept must both be File mode's.
    const JobInputs& compared = shownView->inputs;
    if (app.compareMode != FileMode || compared.mode != FileMode || row < 0) return false;
    char position[TextSize];
    readCell(row, 0, position);
    uint64_t offset = 0;
    if (!parseOffset(position, &offset)) return false; // the "Start" and closing rows
    ByteViewRequest request = {compared.pathA,  compared.pathB, compared.stampA,
                               compared.stampB, offset,         win.dpi};
    return openByteView(mainWindow, request) != nullptr;
}

LRESULT openResultPair(HWND mainWindow, UINT message, WPARAM first, LPARAM second) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(second);
    if (header->code != UINT(NM_DBLCLK)) return DefWindowProcA(mainWindow, message, first, second);
    // A double-click gives its row the focus first; below the rows it takes the last focused one.
    int row =
        int(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
    if (!showRowBytes(mainWindow, row)) compareRow(mainWindow, row);
    return 0;
}

bool canGoBack() {
    return app.control.state == Idle && app.compareMode == FileMode && keptViewMode() != NoKeptView;
}

bool goBack(HWND mainWindow) {
    if (!canGoBack()) return false;
    changeMode(mainWindow, keptViewMode());
    showKeptView();
    showSearchFigures();
    SetFocus(resultList);
    return true;
}
