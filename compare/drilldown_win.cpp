// The drill-down (placeholder until the panel lands).
#include "compare/drilldown_win.h"

LRESULT openResultPair(HWND mainWindow, UINT message, WPARAM first, LPARAM second) {
    return DefWindowProcA(mainWindow, message, first, second);
}
