// The one instance of the Win32 state.
#include "app/window_state_win.h"

WindowState win;
