#include "pump.h"

#include <windows.h>

#include "app/state.h"
#include "app/window_state_win.h"
#include "panel/panel_win.h"

void pumpMessages(int milliseconds) {
    DWORD until = GetTickCount() + DWORD(milliseconds);
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (int(until - GetTickCount()) > 0);
}

bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
    DWORD until = GetTickCount() + DWORD(milliseconds);
    while (!done()) {
        if (int(until - GetTickCount()) <= 0) return false;
        pumpMessages(5);
    }
    return true;
}

bool waitForIdle(int milliseconds) {
    // The worker's end reaches the window just after Idle; until then the panel still shows
    // "Abort", and a click would be taken for one.
    return pumpUntil([] { return app.control.state == Idle && !panel.jobFaceShown; }, milliseconds);
}
