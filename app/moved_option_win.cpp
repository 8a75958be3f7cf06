// The "Allow moved bytes" check box: what --moved gives the console companion, in the window.
#include "app/moved_option_win.h"

#include "app/state.h"
#include "app/window_state_win.h"
#include "ui/tips_win.h"

namespace {

HWND movedBox; // made once with the window

} // namespace

void createMovedOption(HWND window) {
    movedBox = CreateWindowExA(
        0, "Button", "Allow moved bytes", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0,
        0, 0, 0, window, reinterpret_cast<HMENU>(INT_PTR(MovedBytesId)), win.instance, nullptr);
    SetWindowPos(movedBox, win.thresholdField, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    addTip(window, MovedBytesId,
           "Bytes inserted, deleted or changed leave the rest shared wherever it moved: % counts "
           "the runs of 32 bytes or more that both files hold in the same order");
}

void placeMovedOption() {
    MoveWindow(movedBox, scaled(126), scaled(50), scaled(150), scaled(20), FALSE);
    SendMessageA(movedBox, WM_SETFONT, reinterpret_cast<WPARAM>(win.fieldFont), FALSE);
    InvalidateRect(movedBox, nullptr, TRUE);
}

// Hidden during a run, as field B is: the run's face stands there, and a themed box painting its
// background from the panel while the run ends would cut the finished run's progress to the 99 the
// strip shows.
void showMovedOption(bool idle) {
    ShowWindow(movedBox, idle ? SW_SHOWNORMAL : SW_HIDE);
    EnableWindow(movedBox, idle);
}

bool isMovedOption(HWND control) {
    return control && control == movedBox;
}

void takeMovedOption() {
    app.request.movedBytes = SendMessageA(movedBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
