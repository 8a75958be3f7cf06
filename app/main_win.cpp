// The program's entry: start-up, then the message loop with dialog-style keyboard handling.
#include "app/command_line_win.h"
#include "app/startup_win.h"
#include "app/keys_win.h"
#include "app/window_state_win.h"
#include "ui/message_box_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    startUp();
    if (!win.mainWindow) {
        // Without its window the loop would wait for ever on nothing.
        MessageBoxA(nullptr, "Pairmark could not open its window.", MessageBoxTitle,
                    MB_OK | MB_ICONERROR);
        return 1;
    }
    openFromCommandLine(win.mainWindow, GetCommandLineW());
    while (GetMessageA(&win.loopMessage, nullptr, 0, 0) > 0) {
        // The window's keys, then Tab and Shift+Tab between the fields and the list.
        if (takeKey(&win.loopMessage)) continue;
        TranslateMessage(&win.loopMessage);
        DispatchMessageA(&win.loopMessage);
    }
    return static_cast<int>(win.loopMessage.wParam);
}
