// The main window's keys: one accelerator table, translated by the message loop's key step
// before the dialog keyboard handling, and one table of the commands the keys and the row menu
// send.
#pragma once

#include <windows.h>

HACCEL createKeys();
// The message loop's key step: true when a key of the table or the dialog keyboard handling took
// the message.
bool takeKey(MSG* message);
// WM_COMMAND from a key or the row menu; false when the id is none of the window's commands (the
// row menu's others are the list's: runRowCommand).
bool runWindowCommand(HWND window, WORD id);
