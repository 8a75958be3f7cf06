// "Include sub-folders" and the threshold box: what the console companion's --recursive and
// --threshold give, in the window.
#include "app/folder_options_win.h"

#include "app/state.h"
#include "app/window_state_win.h"
#include "base/percent.h"
#include "base/text.h"
#include "ui/message_box_win.h"
#include "ui/tips_win.h"

namespace {

HWND createChild(HWND window, const char* type, const char* text, DWORD style, int id) {
    return CreateWindowExA(0, type, text, WS_CHILD | style, 0, 0, 0, 0, window,
                           reinterpret_cast<HMENU>(INT_PTR(id)), win.instance, nullptr);
}

void showThreshold(uint32_t threshold) {
    char digits[12];
    formatDecimal(threshold, digits);
    SetWindowTextA(win.thresholdField, digits);
}

} // namespace

void createFolderOptions(HWND window) {
    win.subfoldersBox = createChild(window, "Button", "Include &sub-folders",
                                    WS_TABSTOP | BS_AUTOCHECKBOX, SubfoldersId);
    win.thresholdLabel = createChild(window, "Static", "&Threshold %", SS_RIGHT, 0);
    win.thresholdField = createChild(window, "Edit", nullptr,
                                     WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_CENTER, ThresholdId);
    SendMessageA(win.thresholdField, EM_SETLIMITTEXT, 3, 0);
    // Tab goes from field A to the options, then to the list: they follow field B in z-order.
    HWND after = win.pathFieldB;
    for (HWND control : {win.subfoldersBox, win.thresholdLabel, win.thresholdField}) {
        SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = control;
    }
    win.threshold = DefaultThreshold;
    showThreshold(win.threshold);
    addTip(window, SubfoldersId,
           "Also the files of every sub-folder; links and junctions to folders are never entered "
           "(Alt+S)");
    addTip(window, ThresholdId,
           "Pairs with at least this percentage in common are twins, 1 to 100 (Alt+T)");
}

void placeFolderOptions(int left, int top, int height) {
    MoveWindow(win.subfoldersBox, left, top, scaled(130), height, FALSE);
    MoveWindow(win.thresholdLabel, left + scaled(135), top + scaled(2), scaled(85), height, FALSE);
    MoveWindow(win.thresholdField, left + scaled(225), top, scaled(36), height, FALSE);
    for (HWND control : {win.subfoldersBox, win.thresholdLabel, win.thresholdField}) {
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(win.fieldFont), FALSE);
        InvalidateRect(control, nullptr, TRUE);
    }
}

void showFolderOptions(bool folderMode, bool idle) {
    for (HWND control : {win.subfoldersBox, win.thresholdLabel, win.thresholdField}) {
        ShowWindow(control, folderMode ? SW_SHOWNORMAL : SW_HIDE);
        EnableWindow(control, folderMode && idle);
    }
}

bool takeFolderOptions(HWND window) {
    char text[TextSize] = {};
    GetWindowTextA(win.thresholdField, text, TextSize);
    uint32_t threshold = 0;
    if (!readThreshold(text, &threshold)) { // as --threshold reads it
        showThreshold(win.threshold);
        MessageBoxA(window, "The threshold is a whole percentage from 1 to 100.", MessageBoxTitle,
                    MB_OK | MB_ICONERROR);
        return false;
    }
    win.threshold = threshold;
    app.request.threshold = threshold;
    app.request.subfolders = SendMessageA(win.subfoldersBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return true;
}
