// Tool tips: the program's one tool-tip control, and the tips of controls and of places in a
// window that it shows.
#pragma once

#include <windows.h>

// The tool-tip control, made once with the main window; it outlives every dialog.
extern HWND tipWindow;

// Makes the tool-tip control: topmost, showing tips even for an inactive window.
void createTipWindow(HINSTANCE instance);
// Registers `text` (which must live as long as the process) as the tip of the child `controlId`
// of `parent`, replacing the tip it had.
void addTip(HWND parent, int controlId, const char* text);
// The tip of the rectangle `area` of `window`'s client area, known by `id`: added the first
// time, moved and given its new text after that.
void setAreaTip(HWND window, UINT_PTR id, const RECT& area, const char* text);
// Removes the tip of `control`, which is about to go.
void forgetTip(HWND control);
