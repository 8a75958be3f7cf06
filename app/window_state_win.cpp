// The one instance of the Win32 state.
#include "app/window_state_win.h"

#include "ui/dpi_win.h"

WindowState win;

int scaled(int pixels) {
    return scaledFor(win.dpi, pixels);
}
