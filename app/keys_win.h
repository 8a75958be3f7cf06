// The main window's keys: one accelerator table, translated by the message loop's key step
// before the dialog keyboard handling, and one table of the commands the keys send.
#pragma once

#include <windows.h>

HACCEL createKeys();
// The message loop's key step: true when a key of the table or the dialog keyboard handling took
// the message.
bool takeKey(MSG* message);
// WM_COMMAND from a key; false when the id is not one of the keys' commands.
bool runKeyCommand(HWND window, WORD id);
