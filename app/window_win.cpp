// The main window's procedure: every message it handles goes through one table to one handler.
#include "app/window_win.h"

#include "app/commands_win.h"
#include "app/drilldown_win.h"
#include "app/folder_options_win.h"
#include "app/job_face_win.h"
#include "app/keys_win.h"
#include "app/list_win.h"
#include "app/main_window_win.h"
#include "app/modes_win.h"
#include "app/state.h"
#include "app/path_entry_win.h"
#include "app/search_figures_win.h"
#include "app/window_state_win.h"
#include "panel/panel_win.h"
#include "results/list_commands_win.h"
#include "results/rows_win.h"

namespace {

LRESULT onCreate(HWND window, UINT, WPARAM, LPARAM) {
    createChildren(window);
    return 0;
}

LRESULT onDestroy(HWND, UINT, WPARAM, LPARAM) {
    PostQuitMessage(0);
    return 0;
}

LRESULT onSize(HWND, UINT, WPARAM, LPARAM size) {
    layoutChildren(size);
    return 0;
}

LRESULT onPaint(HWND window, UINT, WPARAM, LPARAM) {
    paintPanel(window, panelScene());
    return 0;
}

// Lets PrintWindow and WM_PRINT capture the custom-drawn panel too. Asked to erase, it fills the
// context with the class's pattern brush as the window's own erasing does, pattern origin at the
// client's top left.
LRESULT onPrintClient(HWND window, UINT, WPARAM dc, LPARAM flags) {
    if (flags & PRF_ERASEBKGND) DefWindowProcA(window, WM_ERASEBKGND, dc, 0);
    paintPanelContent(reinterpret_cast<HDC>(dc), panelScene());
    return 0;
}

LRESULT onNotify(HWND window, UINT message, WPARAM first, LPARAM second) {
    return resultListNotify(window, message, first, second);
}

// The result list's menu; the list's own default handling sends it for a right-click, Shift+F10
// and the Menu key.
LRESULT onContextMenu(HWND window, UINT message, WPARAM from, LPARAM where) {
    if (reinterpret_cast<HWND>(from) != resultList)
        return DefWindowProcA(window, message, from, where);
    showRowMenu(window, where, canGoBack());
    return 0;
}

LRESULT onSysCommand(HWND window, UINT message, WPARAM command, LPARAM second) {
    if (command != OnTopCommand) return DefWindowProcA(window, message, command, second);
    toggleOnTop(window);
    return 0;
}

LRESULT onTimer(HWND window, UINT, WPARAM timerId, LPARAM) {
    if (timerId == ProgressTimer) showNewRows(false); // the rows written since the last tick
    progressTick(window, timerId);
    return 0;
}

LRESULT onMouseMove(HWND window, UINT, WPARAM, LPARAM position) {
    trackPointer(window, panelScene(), position);
    return 0;
}

LRESULT onLeftButtonDown(HWND window, UINT, WPARAM, LPARAM position) {
    panelPress(window, panelScene(), position);
    return 0;
}

// The panel says which element the click landed on; what that element does is the window's.
LRESULT onLeftButtonUp(HWND window, UINT, WPARAM, LPARAM position) {
    carryOut(window, panelRelease(window, panelScene(), position));
    return 0;
}

LRESULT onMouseLeave(HWND window, UINT, WPARAM, LPARAM) {
    pointerLeft(window, panelScene());
    return 0;
}

// Commands from the keys and the row menu; the fields' notifications come with their window and
// pass on.
LRESULT onCommand(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (second == 0 &&
        (runWindowCommand(window, LOWORD(first)) || runRowCommand(window, LOWORD(first)) ||
         runOptionCommand(window, LOWORD(first))))
        return 0;
    if (LOWORD(first) == OptionsId && HIWORD(first) == BN_CLICKED) {
        if (app.control.state == Idle) showOptionsMenu(window);
        return 0;
    }
    return DefWindowProcA(window, message, first, second);
}

// The focus goes back where it was when the user returns to the window, field A the first time;
// the default handling would give it to the window itself, where typing goes nowhere.
LRESULT onActivate(HWND window, UINT, WPARAM state, LPARAM) {
    HWND focus = GetFocus();
    if (LOWORD(state) == WA_INACTIVE) {
        if (focus && IsChild(window, focus)) win.focusKept = focus;
        return 0;
    }
    if (HIWORD(state)) return 0; // minimised: nothing takes keys
    HWND target = win.focusKept;
    if (!target || !IsWindowVisible(target) || !IsWindowEnabled(target))
        target = IsWindowEnabled(win.pathFieldA) ? win.pathFieldA : window;
    SetFocus(target);
    return 0;
}

// WM_NEXTDLGCTL, which the dialog keyboard handling sends for a label's Alt key (to the label,
// then on to the box after it): the window is no dialog, and the default handling drops it.
LRESULT onNextControl(HWND window, UINT, WPARAM target, LPARAM byHandle) {
    HWND next = byHandle ? reinterpret_cast<HWND>(target)
                         : GetNextDlgTabItem(window, GetFocus(), target != 0);
    if (next) SetFocus(next);
    return 0;
}

LRESULT onGetMinMaxInfo(HWND window, UINT, WPARAM, LPARAM limits) {
    limitWindowSize(window, reinterpret_cast<MINMAXINFO*>(limits));
    return 0;
}

LRESULT onDpiChanged(HWND window, UINT, WPARAM dpi, LPARAM suggested) {
    changeDpi(window, HIWORD(dpi), *reinterpret_cast<const RECT*>(suggested));
    return 0;
}

LRESULT onControlColour(HWND window, UINT message, WPARAM dc, LPARAM control) {
    if (!paintsOverPanel(reinterpret_cast<HWND>(control), reinterpret_cast<HDC>(dc)))
        return DefWindowProcA(window, message, dc, control);
    return reinterpret_cast<LRESULT>(win.windowClass.hbrBackground);
}

LRESULT onJobState(HWND window, UINT, WPARAM, LPARAM) {
    showJobState(window);
    return 0;
}

LRESULT onDropFiles(HWND window, UINT, WPARAM drop, LPARAM) {
    takeDroppedPath(window, reinterpret_cast<HDROP>(drop));
    return 0;
}

LRESULT onRows(HWND, UINT, WPARAM what, LPARAM request) {
    takeRowsMessage(what, request);
    return 0;
}

struct MessageRoute {
    UINT message;
    LRESULT (*handle)(HWND window, UINT message, WPARAM first, LPARAM second);
};

constexpr MessageRoute routes[] = {
    {WM_CREATE, onCreate},
    {WM_DESTROY, onDestroy},
    {WM_SIZE, onSize},
    {WM_PAINT, onPaint},
    {WM_PRINTCLIENT, onPrintClient},
    {WM_NOTIFY, onNotify},
    {WM_CONTEXTMENU, onContextMenu},
    {WM_SYSCOMMAND, onSysCommand},
    {WM_TIMER, onTimer},
    {WM_MOUSEMOVE, onMouseMove},
    {WM_LBUTTONDOWN, onLeftButtonDown},
    {WM_LBUTTONUP, onLeftButtonUp},
    {WM_MOUSELEAVE, onMouseLeave},
    {WM_COMMAND, onCommand},
    {WM_ACTIVATE, onActivate},
    {WM_NEXTDLGCTL, onNextControl},
    {JobStateMessage, onJobState},
    {WM_CTLCOLORSTATIC, onControlColour},
    {WM_GETMINMAXINFO, onGetMinMaxInfo},
    {WM_DPICHANGED, onDpiChanged},
    {WM_DROPFILES, onDropFiles},
    {RowsMessage, onRows},
};

} // namespace

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM first, LPARAM second) {
    for (const MessageRoute& route : routes)
        if (route.message == message) return route.handle(window, message, first, second);
    return DefWindowProcA(window, message, first, second);
}
