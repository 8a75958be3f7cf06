// What the result list tells the main window, each notification to its one handler.
#include "app/list_win.h"

#include <commctrl.h>

#include "app/drilldown_win.h"
#include "results/list_commands_win.h"
#include "results/rows_win.h"

namespace {

// A list with the focus but no focused row draws no focus at all, and the keys then start
// nowhere a user can see: the first selected row, or else the top row in view (a row out of
// view would scroll the list away from the closing row), takes the focus mark.
void showListFocus() {
    if (SendMessageA(resultList, LVM_GETITEMCOUNT, 0, 0) <= 0 ||
        SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED) >= 0)
        return;
    LRESULT selected = SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
    LVITEMA state = {};
    state.stateMask = state.state = LVIS_FOCUSED;
    LRESULT top = SendMessageA(resultList, LVM_GETTOPINDEX, 0, 0);
    SendMessageA(resultList, LVM_SETITEMSTATE, WPARAM(selected >= 0 ? selected : top),
                 reinterpret_cast<LPARAM>(&state));
}

} // namespace

LRESULT resultListNotify(HWND mainWindow, UINT message, WPARAM first, LPARAM second) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(second);
    switch (header->code) {
    case LVN_GETDISPINFOA: return giveRowCell(reinterpret_cast<NMLVDISPINFOA*>(second));
    case LVN_KEYDOWN: takeListKey(mainWindow, reinterpret_cast<NMLVKEYDOWN*>(second)); return 0;
    case LVN_COLUMNCLICK: orderByColumn(reinterpret_cast<NMLISTVIEW*>(second)->iSubItem); return 0;
    case NM_SETFOCUS: showListFocus(); return 0;
    default: return openResultPair(mainWindow, message, first, second);
    }
}
