// What the comparison asks of the program around it. The window program, the console companion
// and the tests each provide these, so the engine itself never touches a window or a terminal.
#pragma once

#include <cstdint>

// The main window, passed through the engine untouched; an HWND in the program.
struct HWND__;
using WindowHandle = HWND__*;

// How a row is shown once written.
enum RowView : uint32_t {
    RowStays = 0,     // the list is not scrolled
    RowScrolledTo = 1 // the list scrolls so that the whole row shows
};

// Empties the result list.
void clearRows();
// Writes row `index` with its three cells (a null cell stays empty).
void writeRow(uint32_t index, const char* first, const char* second, const char* third,
              RowView view);
// Shows or hides, enables or disables the path fields for the current run state and mode.
void refreshControls(WindowHandle window);
// Tells the user that the comparison blocks could not be obtained.
void reportNotEnoughMemory();
// Hands over every row still held back; called once a run's closing row is written, before the
// run state returns to Idle.
void finishRows();
