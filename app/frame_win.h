// The application frame: start-up, the main window and its children, the mode presentation.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/folders.h"

// Start-up: folders, icons, bitmaps, the window class and the shown main window.
void startUp();
// Fills programFolder and dataFolder (and makes the per-user data folder when asked for).
void locateFolders();

// The main window's procedure: one table, one handler per message.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM first, LPARAM second);
void createChildren(HWND window);
void layoutChildren(LPARAM size);
void toggleOnTop(HWND window);

// Sizes given at 96 dpi, at the main window's density (win.dpi).
int scaled(int pixels);
// The least client size at which the panel is whole, at 96 dpi.
constexpr int LeastClientWidth = 300, LeastClientHeight = 200;
// WM_GETMINMAXINFO and WM_DPICHANGED.
void limitWindowSize(HWND window, MINMAXINFO* limits);
void changeDpi(HWND window, uint32_t dpi, const RECT& suggested);

// Switches to `mode` while Idle: its columns, tips and fields, field A holding the path that
// mode had when the user left it, and the panel repainted for it.
void changeMode(HWND window, uint32_t mode);
// The columns of the current mode, field A's tip, then refreshControls.
void setupResultColumns(HWND window);
// Widens or narrows the stretching columns so that the columns fill the list's width.
void fitColumns();
// Gives Position and Length room for every digit of the larger of the two files, as a File-mode
// run of them starts.
void fitNumberColumns(const char* fileA, const char* fileB);
// refreshControls sends this message, on the worker as a run starts and ends, and from the mode
// switch; its handler showJobState enables, shows and hides the fields, keeps the focus where
// keys still work and brings the panel's face in line with the run state.
constexpr UINT JobStateMessage = WM_APP + 20;
void refreshControls(HWND window);
void showJobState(HWND window);

// The keys: one accelerator table, translated by the message loop's key step before the dialog
// keyboard handling, and one table of the commands the keys send (keys_win.cpp).
HACCEL createKeys();
// The message loop's key step: true when a key of the table or the dialog keyboard handling took
// the message.
bool takeKey(MSG* message);
// WM_COMMAND from a key; false when the id is not one of the keys' commands.
bool runKeyCommand(HWND window, WORD id);
