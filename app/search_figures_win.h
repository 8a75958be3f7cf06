// The figures of the latest folder search, "37 files in 12 sets of copies; 1.4 GB in extra
// copies", shown whole in the panel beside Start once the search is over: the list's closing row
// holds them too, in a column too narrow to show them.
#pragma once

#include <windows.h>

constexpr int SearchFiguresId = 1016;

// The figures' line, made once with the window; empty and hidden until a search has figures.
void createSearchFigures(HWND window);
// Lays it out for the window's client width, between the mode labels and Start; the lines wrap
// between words.
void placeSearchFigures();
// WM_CTLCOLORSTATIC: the figures' line, "Include sub-folders" and the threshold's label show the
// panel's pattern through them, so `dc` is made to draw their text without a background and to
// lay the pattern as the panel lays it; whether `control` is one of them (the window's class
// brush is then its background).
bool paintsOverPanel(HWND control, HDC dc);
// Shows the figures of the closing row the list holds, while no job is going in a folder mode;
// hides the line otherwise. As the job state changes, and when a search's rows show again.
void showSearchFigures();
