// The engine's host in the window program: rows go into the report list.
#include "compare/host.h"

#include "app/window_state_win.h"

void clearRows() {
    SendMessageA(win.resultList, LVM_DELETEALLITEMS, 0, 0);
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
    if (view == RowScrolledTo) SendMessageA(win.resultList, LVM_ENSUREVISIBLE, index, FALSE);
}

void finishRows() {}

void reportNotEnoughMemory() {
    MessageBoxA(nullptr, "Not enough memory", "Pairmark.exe", MB_OK);
}
