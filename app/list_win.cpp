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

// A click on a row's check box marks or unmarks the row; the selection is the list's own.
void takeClick(const NMITEMACTIVATE* click) {
    LVHITTESTINFO hit = {};
    hit.pt = click->ptAction;
    int row = int(SendMessageA(resultList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // Over a full-row selection Wine tells every part of the row at once (LVHT_ONITEM): only
    // the box alone is a click on the box.
    if (row >= 0 && (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON) toggleMark(row);
}

// Space marks or unmarks the focused row, as a click on its check box does.
void takeKey(HWND mainWindow, const NMLVKEYDOWN* key) {
    if (key->wVKey == VK_SPACE)
        toggleMark(int(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED)));
    else
        takeListKey(mainWindow, key);
}

} // namespace

LRESULT resultListNotify(HWND mainWindow, UINT message, WPARAM first, LPARAM second) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(second);
    switch (header->code) {
    case LVN_GETDISPINFOA: return giveRowCell(reinterpret_cast<NMLVDISPINFOA*>(second));
    case LVN_GETINFOTIPA: return giveRowTip(reinterpret_cast<NMLVGETINFOTIPA*>(second));
    case LVN_KEYDOWN: takeKey(mainWindow, reinterpret_cast<NMLVKEYDOWN*>(second)); return 0;
    case NM_CLICK: takeClick(reinterpret_cast<NMITEMACTIVATE*>(second)); return 0;
    case LVN_COLUMNCLICK: orderByColumn(reinterpret_cast<NMLISTVIEW*>(second)->iSubItem); return 0;
    case NM_SETFOCUS: showListFocus(); return 0;
    default: return openResultPair(mainWindow, message, first, second);
    }
}
