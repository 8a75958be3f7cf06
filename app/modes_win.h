// What the window shows in each mode: the result columns, field A's tip, the fields' states.
#pragma once

#include <windows.h>

#include <cstdint>

// Switches to `mode` while Idle: its columns, tips and fields, field A holding the path that
// mode had when the user left it, and the panel repainted for it.
void changeMode(HWND window, uint32_t mode);
// The columns of the current mode, field A's tip, then refreshControls.
void setupResultColumns(HWND window);
// Widens or narrows the stretching columns so that the columns fill the list's width.
void fitColumns();
// Gives Position and Length room for every digit of the larger of the two files, as a File-mode
// comparison of them starts (twice, "1000 / 1001", with moved bytes allowed).
void fitNumberColumns(const char* fileA, const char* fileB);
// refreshControls sends this message, on the worker as a job starts and ends, and from the mode
// switch; its handler showJobState enables, shows and hides the fields, keeps the focus where
// keys still work and brings the panel's face in line with the job state.
constexpr UINT JobStateMessage = WM_APP + 20;
void refreshControls(HWND window);
void showJobState(HWND window);
