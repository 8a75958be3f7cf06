// The application frame: start-up, the main window and its children, the mode presentation.
#pragma once

#include <windows.h>

#include "app/folders.h"
#include "compare/host.h"

// Start-up: folders, icons, bitmaps, the window class and the shown main window.
void startUp();
// Fills programFolder and dataFolder (and makes the per-user data folder when asked for).
void locateFolders();

// The main window's procedure: one table, one handler per message.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM first, LPARAM second);
void createChildren(HWND window);
void layoutChildren(LPARAM size);
// Registers `text` (which must live as long as the process) as the tip of the child `controlId`
// of `parent`, replacing the tip it had.
void addTip(HWND parent, int controlId, const char* text);
void toggleOnTop(HWND window);

// The columns of the current mode, field A's tip, then refreshControls.
void setupResultColumns(HWND window);
// refreshControls(WindowHandle) is declared with the engine's host operations.
