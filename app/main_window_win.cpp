// The main window's children, their layout on every resize, tool tips and "On Top Toggle".
#include "app/frame_win.h"

#include "app/state.h"
#include "app/window_state_win.h"

namespace {

// The top of the report list; above it is the panel with the two path fields.
constexpr int PanelHeight = 120;

HWND createPathField(HWND window, int id, int top) {
    // No ES_AUTOHSCROLL: typed text goes only as far as the field is wide.
    return CreateWindowExA(0, "Edit", nullptr,
                           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT, 82, top, 200,
                           20, window, reinterpret_cast<HMENU>(INT_PTR(id)), win.instance, nullptr);
}

HFONT createFieldFont() {
    return CreateFontA(15, 0, 0, 0, 50, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

void addOnTopItem(HWND window) {
    GetSystemMenu(window, TRUE); // back to the platform's default menu
    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, OnTopCommand, "On Top Toggle");
}

} // namespace

void createChildren(HWND window) {
    win.pathFieldA = createPathField(window, PathAId, 53);
    win.pathFieldB = createPathField(window, PathBId, 75);
    HFONT font = createFieldFont(); // lives as long as the process
    SendMessageA(win.pathFieldA, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageA(win.pathFieldB, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);

    // Owner data: the rows stay in the program and the list asks for the cells it paints.
    win.resultList =
        CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, nullptr,
                        WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHAREIMAGELISTS | LVS_OWNERDATA, 0,
                        0, 0, 0, window, nullptr, win.instance, nullptr);
    SendMessageA(win.resultList, LVM_SETEXTENDEDLISTVIEWSTYLE, ~WPARAM(0),
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);

    addOnTopItem(window);
    app.compareMode = FileMode;
    win.tooltipWindow = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                        nullptr, nullptr, win.instance, nullptr);
    addTip(window, PathBId, "File to be compared");
    setupResultColumns(window);
}

void layoutChildren(LPARAM size) {
    win.clientWidth = LOWORD(size);
    win.clientHeight = HIWORD(size);
    int listHeight = win.clientHeight > PanelHeight ? int(win.clientHeight) - PanelHeight : 0;
    int listWidth = int(win.clientWidth) - 2;
    int fieldWidth = int(win.clientWidth) - 142; // room on the right for the button column
    // The list alone repaints what it gains: the main window's own repaint on resizing does not
    // reach into it (seen under Wine), so a grown or restored list would show the panel's pattern
    // until something else redrew it. The fields redraw themselves on every size change.
    MoveWindow(win.resultList, 1, PanelHeight, listWidth > 0 ? listWidth : 0, listHeight, TRUE);
    MoveWindow(win.pathFieldA, 82, 73, fieldWidth > 0 ? fieldWidth : 0, 20, FALSE);
    MoveWindow(win.pathFieldB, 82, 95, fieldWidth > 0 ? fieldWidth : 0, 20, FALSE);
}

void addTip(HWND parent, int controlId, const char* text) {
    TTTOOLINFOA tip = {};
    tip.cbSize = TTTOOLINFOA_V2_SIZE;
    tip.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tip.hwnd = GetDlgItem(parent, controlId);
    tip.uId = reinterpret_cast<UINT_PTR>(tip.hwnd);
    tip.hinst = win.instance;
    // A second TTM_ADDTOOL for the same control would add a second tool whose text keeps showing,
    // so a control that has a tip gets its new text in place.
    bool known =
        SendMessageA(win.tooltipWindow, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tip));
    tip.lpszText = const_cast<char*>(text);
    SendMessageA(win.tooltipWindow, known ? TTM_UPDATETIPTEXTA : TTM_ADDTOOLA, 0,
                 reinterpret_cast<LPARAM>(&tip));
}

void toggleOnTop(HWND window) {
    win.onTop = !win.onTop;
    SetWindowPos(window, win.onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
}
