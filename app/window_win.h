// The main window's procedure: every message it handles goes through one table to one handler.
#pragma once

#include <windows.h>

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM first, LPARAM second);
