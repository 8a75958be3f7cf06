// Tool tips: the program's one tool-tip control and the tips it shows.
#include "ui/tips_win.h"

#include <commctrl.h>

HWND tipWindow;

namespace {

HINSTANCE tipInstance; // the module whose window the tips belong to

TTTOOLINFOA toolOf(HWND window, UINT flags, UINT_PTR id) {
    TTTOOLINFOA tip = {};
    tip.cbSize = TTTOOLINFOA_V2_SIZE;
    tip.uFlags = flags;
    tip.hwnd = window;
    tip.uId = id;
    tip.hinst = tipInstance;
    return tip;
}

// A second TTM_ADDTOOL for the same tool would add a second tool whose text keeps showing, so a
// tool that is there gets its new text in place.
bool known(TTTOOLINFOA tip) {
    return SendMessageA(tipWindow, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tip)) != 0;
}

} // namespace

void createTipWindow(HINSTANCE instance) {
    tipInstance = instance;
    tipWindow = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                nullptr, instance, nullptr);
}

void addTip(HWND parent, int controlId, const char* text) {
    HWND control = GetDlgItem(parent, controlId);
    TTTOOLINFOA tip =
        toolOf(control, TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(control));
    const bool there = known(tip);
    tip.lpszText = const_cast<char*>(text);
    SendMessageA(tipWindow, there ? TTM_UPDATETIPTEXTA : TTM_ADDTOOLA, 0,
                 reinterpret_cast<LPARAM>(&tip));
}

void setAreaTip(HWND window, UINT_PTR id, const RECT& area, const char* text) {
    TTTOOLINFOA tip = toolOf(window, TTF_SUBCLASS, id);
    const bool there = known(tip);
    tip.rect = area;
    tip.lpszText = const_cast<char*>(text);
    if (!there) {
        SendMessageA(tipWindow, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tip));
        return;
    }
    SendMessageA(tipWindow, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tip));
    SendMessageA(tipWindow, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tip));
}

// A tool left for a control that is gone could show its text over whatever window gets the
// control's handle next.
void forgetTip(HWND control) {
    TTTOOLINFOA tip = toolOf(control, 0, reinterpret_cast<UINT_PTR>(control));
    SendMessageA(tipWindow, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tip));
}
