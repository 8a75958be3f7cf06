// The engine's host in the window program: rows go into the report list.
#include "compare/host.h"

#include "app/window_state_win.h"

namespace {

// A list that redraws, or scrolls, takes a row from the worker in about ten milliseconds, and
// one that does neither in about one; so a run writes with redrawing off and shows its rows,
// scrolled to the latest that asked for it, every so often.
constexpr DWORD ShowRowsEvery = 250; // milliseconds
DWORD rowsShownAt;                   // when the list last showed the run's rows
int scrollTo = -1;                   // the latest row to be scrolled into view; -1 for none

void setRedraw(BOOL on) {
    SendMessageA(win.resultList, WM_SETREDRAW, on, 0);
}

// Paints the list now, so that its rows show even while redrawing goes off again at once.
void showRows() {
    setRedraw(TRUE); // a list that does not redraw does not scroll all the way either
    if (scrollTo >= 0) SendMessageA(win.resultList, LVM_ENSUREVISIBLE, scrollTo, FALSE);
    scrollTo = -1;
    RedrawWindow(win.resultList, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    rowsShownAt = GetTickCount();
}

} // namespace

void clearRows() {
    SendMessageA(win.resultList, LVM_DELETEALLITEMS, 0, 0);
    setRedraw(FALSE);
    rowsShownAt = GetTickCount();
    scrollTo = -1;
}

void writeRow(uint32_t index, const char* first, const char* second, const char* third,
              RowView view) {
    const char* cells[3] = {first, second, third};
    win.rowRecord = {};
    win.rowRecord.mask = LVIF_TEXT | LVIF_PARAM;
    win.rowRecord.iItem = int(index);
    win.rowRecord.pszText = const_cast<char*>(first ? first : "");
    SendMessageA(win.resultList, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&win.rowRecord));
    for (int column = 1; column < 3; ++column) {
        if (!cells[column]) continue;
        win.rowRecord.mask = LVIF_TEXT;
        win.rowRecord.iSubItem = column;
        win.rowRecord.pszText = const_cast<char*>(cells[column]);
        SendMessageA(win.resultList, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&win.rowRecord));
    }
    if (view == RowScrolledTo) scrollTo = int(index);
    if (GetTickCount() - rowsShownAt < ShowRowsEvery) return;
    showRows();
    setRedraw(FALSE);
}

void finishRows() {
    showRows();
}

void reportNotEnoughMemory() {
    MessageBoxA(nullptr, "Not enough memory", "Pairmark.exe", MB_OK);
}
