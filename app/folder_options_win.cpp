// "Include sub-folders" and the threshold box: what the console companion's --recursive and
// --threshold give, in the window.
#include "app/folder_options_win.h"

#include <array>

#include "app/filters_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "base/percent.h"
#include "base/text.h"
#include "ui/message_box_win.h"
#include "ui/tips_win.h"

namespace {

// Made without a size and without WS_VISIBLE: placeFolderOptions gives the place and
// showFolderOptions makes it visible. For a child window the menu argument carries the control's
// id.
HWND createChild(HWND window, const char* type, const char* text, DWORD style, int id) {
    return CreateWindowExA(0, type, text, WS_CHILD | style, 0, 0, 0, 0, window,
                           reinterpret_cast<HMENU>(INT_PTR(id)), win.instance, nullptr);
}

// Every control of the folder options, in tab order.
std::array<HWND, 4> options() {
    return {win.subfoldersBox, win.thresholdLabel, win.thresholdField, win.optionsButton};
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
    // The label has to come right before the box in z-order, since Alt+T on a label passes the
    // focus to the next control that can take it.
    win.thresholdLabel = createChild(window, "Static", "&Threshold %", SS_RIGHT, 0);
    win.thresholdField = createChild(window, "Edit", nullptr,
                                     WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_CENTER, ThresholdId);
    // Three digits are enough for 100, but 0 and 101 to 999 can still be typed, so
    // takeFolderOptions checks the range.
    SendMessageA(win.thresholdField, EM_SETLIMITTEXT, 3, 0);
    win.optionsButton =
        createChild(window, "Button", "Options", WS_TABSTOP | BS_PUSHBUTTON, OptionsId);
    // Tab goes from field A to the options, then to the list: they follow field B in z-order.
    HWND after = win.pathFieldB;
    // Each control goes behind the one before it, starting from field B, which must therefore
    // exist already.
    for (HWND control : options()) {
        SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = control;
    }
    // win.threshold holds the last accepted value, which the box falls back to, so it needs one
    // before the first Start.
    win.threshold = DefaultThreshold;
    showThreshold(win.threshold);
    addTip(window, SubfoldersId,
           "Also the files of every sub-folder; links and junctions to folders are never entered "
           "(Alt+S)");
    addTip(window, ThresholdId,
           "Pairs with at least this percentage in common are twins, 1 to 100 (Alt+T)");
    addTip(window, OptionsId,
           "A reference folder (the first of field A's list) and what the search lists of it");
}

// The offsets are for 96 dpi and run from `left`: at 144 dpi the button's 270 becomes 405. Moves
// and font changes ask for no repaint of their own; the invalidation at the end paints each
// control once, with place and font both new.
void placeFolderOptions(int left, int top, int height) {
    MoveWindow(win.subfoldersBox, left, top, scaled(130), height, FALSE);
    MoveWindow(win.thresholdLabel, left + scaled(135), top + scaled(2), scaled(85), height, FALSE);
    MoveWindow(win.thresholdField, left + scaled(225), top, scaled(36), height, FALSE);
    MoveWindow(win.optionsButton, left + scaled(270), top, scaled(60), height, FALSE);
    for (HWND control : options()) {
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(win.fieldFont), FALSE);
        InvalidateRect(control, nullptr, TRUE);
    }
}

void showFolderOptions(bool folderMode, bool idle) {
    for (HWND control : options()) {
        ShowWindow(control, folderMode ? SW_SHOWNORMAL : SW_HIDE);
        // Hidden controls are disabled too, so in File mode they take neither focus nor input.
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
    if (win.referenceFirst && app.request.movedBytes) {
        MessageBoxA(window,
                    "A reference folder is for the search of bytes in common: clear \"Allow moved "
                    "bytes\" or the reference (Options).",
                    MessageBoxTitle, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // The reference counts as one of the folders, so with it alone there would be nothing to
    // search beside it.
    if (win.referenceFirst && app.request.folderCount < 2) {
        MessageBoxA(window,
                    "The first folder is the reference: name it and the folders to search beside "
                    "it in the field, separated by \";\".",
                    MessageBoxTitle, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    win.threshold = threshold;
    app.request.threshold = threshold;
    app.request.subfolders = SendMessageA(win.subfoldersBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // The reference is given as an index into the request's folders, and 0 is the first one in
    // field A.
    app.request.reference = win.referenceFirst ? 0 : NoReference;
    // Both settings keep their value in `win` while the reference is off, so they are masked here.
    // With uniqueOnly on and the reference turned off, the job gets false; turning the reference
    // on again brings the setting back.
    app.request.withinReference = win.referenceFirst && win.withinReference;
    app.request.uniqueOnly = win.referenceFirst && win.uniqueOnly;
    takeFilters();
    return true;
}

// The menu is built anew at each press, so its check marks and grayed items follow the current
// settings.
void showOptionsMenu(HWND window) {
    HMENU menu = CreatePopupMenu();
    auto add = [menu](WORD id, const char* text, bool checked, bool enabled) {
        AppendMenuA(menu,
                    MF_STRING | (checked ? MF_CHECKED : 0) | (enabled ? MF_ENABLED : MF_GRAYED), id,
                    text);
    };
    add(ReferenceCommand, "The first folder is the &reference", win.referenceFirst, true);
    add(WithinReferenceCommand, "List pairs &within the reference too", win.withinReference,
        win.referenceFirst);
    add(UniqueCommand, "Only files with &no twin in the reference", win.uniqueOnly,
        win.referenceFirst);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    add(FiltersCommand, "&Filters...", filtersSet(), true);
    RECT button;
    GetWindowRect(win.optionsButton, &button);
    // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND, and 0 when the menu is
    // dismissed. The menu can thus be destroyed before the command runs, which may open a dialog.
    WORD chosen =
        WORD(TrackPopupMenu(menu, TPM_RETURNCMD, button.left, button.bottom, 0, window, nullptr));
    DestroyMenu(menu);
    if (chosen) runOptionCommand(window, chosen);
}

// Turning the reference off leaves the two settings that depend on it as they were; the menu grays
// them and takeFolderOptions ignores them.
bool runOptionCommand(HWND window, WORD id) {
    switch (id) {
    case FiltersCommand: showFilters(window); break;
    case ReferenceCommand: win.referenceFirst = !win.referenceFirst; break;
    case WithinReferenceCommand: win.withinReference = !win.withinReference; break;
    case UniqueCommand: win.uniqueOnly = !win.uniqueOnly; break;
    default: return false;
    }
    // The button carries a check mark while a reference or a filter is in force, so that a
    // search that lists less than the folders hold never looks like a plain one.
    bool inForce = win.referenceFirst || filtersSet();
    SetWindowTextA(win.optionsButton, inForce ? "Options \xE2\x9C\x93" : "Options");
    return true;
}
