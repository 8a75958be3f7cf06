// The main window's children, their layout on every resize, tool tips and "On Top Toggle".
#include "app/main_window_win.h"

#include "app/job_face_win.h"
#include "app/folder_options_win.h"
#include "app/modes_win.h"
#include "app/moved_option_win.h"
#include "app/search_figures_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "panel/panel_win.h"
#include "results/rows_win.h"
#include "ui/dpi_win.h"
#include "ui/tips_win.h"

namespace {

HWND createPathField(HWND window, int id, int top) {
    // The text scrolls, so a path longer than the field can be typed or pasted whole.
    return CreateWindowExA(
        0, "Edit", nullptr,
        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 82, top, 200, 20,
        window, reinterpret_cast<HMENU>(INT_PTR(id)), win.instance, nullptr);
}

HFONT createFieldFont() {
    return CreateFontA(scaled(15), 0, 0, 0, 50, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

// The fields' font for the window's density; it lives until the density changes.
void giveFieldsTheirFont() {
    HFONT kept = win.fieldFont;
    win.fieldFont = createFieldFont();
    SendMessageA(win.pathFieldA, WM_SETFONT, reinterpret_cast<WPARAM>(win.fieldFont), TRUE);
    SendMessageA(win.pathFieldB, WM_SETFONT, reinterpret_cast<WPARAM>(win.fieldFont), TRUE);
    if (kept) DeleteObject(kept);
}

void addOnTopItem(HWND window) {
    GetSystemMenu(window, TRUE); // back to the platform's default menu
    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, OnTopCommand, "On Top Toggle");
}

} // namespace

void createChildren(HWND window) {
    win.dpi = windowDpi(window);
    loadPanelArt(win.instance, win.dpi);
    win.pathFieldA = createPathField(window, PathAId, 53);
    win.pathFieldB = createPathField(window, PathBId, 75);
    giveFieldsTheirFont();

    // Owner data: the rows stay in the program and the list asks for the cells it paints. The
    // selection shows while another control has the focus, since the menu and Ctrl+D act on it.
    resultList = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT |
                                     LVS_SHAREIMAGELISTS | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                                 0, 0, 0, 0, window, nullptr, win.instance, nullptr);
    SendMessageA(resultList, LVM_SETEXTENDEDLISTVIEWSTYLE, ~WPARAM(0),
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_INFOTIP |
                     LVS_EX_CHECKBOXES);
    // The check boxes show the rows' marks, which the program keeps (giveRowCell tells them).
    SendMessageA(resultList, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
    listedJob = &app.control;

    addOnTopItem(window);
    app.compareMode = FileMode;
    createTipWindow(win.instance);
    addTip(window, PathBId,
           "File B: the file to compare with File A (Ctrl+O chooses one, Enter "
           "starts)");
    createFolderOptions(window);
    createMovedOption(window);
    createSearchFigures(window);
    setupResultColumns(window);
}

void layoutChildren(LPARAM size) {
    win.clientWidth = LOWORD(size);
    win.clientHeight = HIWORD(size);
    const int panel = scaled(PanelHeight);
    int listHeight = int(win.clientHeight) > panel ? int(win.clientHeight) - panel : 0;
    int listWidth = int(win.clientWidth) - 2;
    int fieldWidth = int(win.clientWidth) - scaled(142); // room on the right for the button column
    if (fieldWidth < 0) fieldWidth = 0;
    // The list alone repaints what it gains: the main window's own repaint on resizing does not
    // reach into it (seen under Wine), so a grown or restored list would show the panel's pattern
    // until something else redrew it. The fields redraw themselves on every size change.
    MoveWindow(resultList, 1, panel, listWidth > 0 ? listWidth : 0, listHeight, TRUE);
    MoveWindow(win.pathFieldA, scaled(82), scaled(73), fieldWidth, scaled(20), FALSE);
    MoveWindow(win.pathFieldB, scaled(82), scaled(95), fieldWidth, scaled(20), FALSE);
    placeFolderOptions(scaled(82), scaled(95), scaled(20));
    placeMovedOption();
    placeSearchFigures();
    fitColumns();
    refreshPanelTips(GetParent(resultList), panelScene());
}

// The window moved to a screen of another density: everything is laid out, drawn and lettered
// anew for it, in the place the platform suggests.
void changeDpi(HWND window, uint32_t dpi, const RECT& suggested) {
    win.dpi = dpi;
    loadPanelArt(win.instance, win.dpi);
    giveFieldsTheirFont();
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(window, &client);
    layoutChildren(MAKELPARAM(client.right, client.bottom)); // also when the size stayed
    InvalidateRect(window, nullptr, TRUE);
}

void limitWindowSize(HWND window, MINMAXINFO* limits) {
    SIZE least;
    outerSizeFor(window, win.dpi, scaled(LeastClientWidth), scaled(LeastClientHeight), &least);
    limits->ptMinTrackSize = {least.cx, least.cy};
}

// The check mark is the only sign of the state: a topmost window looks like any other.
void toggleOnTop(HWND window) {
    win.onTop = !win.onTop;
    SetWindowPos(window, win.onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
    CheckMenuItem(GetSystemMenu(window, FALSE), OnTopCommand,
                  MF_BYCOMMAND | (win.onTop ? MF_CHECKED : MF_UNCHECKED));
}
