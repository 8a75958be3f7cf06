// The one door to the shell.
#include "ui/layer_win.h"

#include <windows.h>
#include <shellapi.h>

namespace {

void openWithShell(const char* target, const char* parameters) {
    // The shell shows its own message for what it cannot open; its result tells us nothing more.
    ShellExecuteA(nullptr, nullptr, target, parameters, nullptr, SW_SHOWNORMAL);
}

} // namespace

UiLayer uiLayer = {openWithShell};
