// "Allow moved bytes": the check box that makes a comparison count the files' shared content
// (runs both files hold in the same order, wherever each holds them) and a folder search list
// the pairs it makes twins, as the console companion's --moved does. One box for every mode.
#pragma once

#include <windows.h>

constexpr int MovedBytesId = 1017;

// The box, made once with the window after the folder options, which it follows in Tab order.
void createMovedOption(HWND window);
// Lays it out above field A, right of the mode switch, below Start.
void placeMovedOption();
// Shown and usable only while no run is going.
void showMovedOption(bool idle);
// Whether `control` is the box, which a run must take the keys from.
bool isMovedOption(HWND control);
// Takes its state into the run about to start.
void takeMovedOption();
