// What the result list tells the main window, each notification to its one handler.
#include "app/list_win.h"

#include <commctrl.h>

#include "app/drilldown_win.h"
#include "results/list_commands_win.h"
#include "results/rows_win.h"

LRESULT resultListNotify(HWND mainWindow, UINT message, WPARAM first, LPARAM second) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(second);
    switch (header->code) {
    case LVN_GETDISPINFOA: return giveRowCell(reinterpret_cast<NMLVDISPINFOA*>(second));
    case LVN_GETINFOTIPA: return giveRowTip(reinterpret_cast<NMLVGETINFOTIPA*>(second));
    case LVN_KEYDOWN: takeListKey(mainWindow, reinterpret_cast<NMLVKEYDOWN*>(second)); return 0;
    case LVN_COLUMNCLICK: orderByColumn(reinterpret_cast<NMLISTVIEW*>(second)->iSubItem); return 0;
    default: return openResultPair(mainWindow, message, first, second);
    }
}
