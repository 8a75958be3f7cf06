// What the window tests share: the real main window as start-up makes it, message pumping while
// a worker runs, and reading back what the platform shows.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pump.h"

// Starts the program as its entry does (once per test program) and returns the main window.
HWND mainWindow();
// Gives the main window a command of the row menu as the menu gives the one chosen.
void chooseRowCommand(UINT command);

// The report list's rows, each as its three cells.
using ListRow = std::vector<std::string>;
std::vector<ListRow> listRows();
// One cell of the report list, read through the list's own message as another process would.
std::string cellText(int row, int column);
// Appends a row whose first cell is `first` to the list, as a job's writer does.
void addListRow(const char* first);
std::vector<std::string> columnTitles();
// The tip that the tool-tip control holds for `control`.
std::string tipText(HWND control);
std::string windowText(HWND window);
// Sets the text of a path field as a user would leave it.
void setFieldText(int id, const std::string& text);

// The client area's pixels, captured into a 32-bit top-down DIB.
struct Pixels {
    int width = 0, height = 0;
    std::vector<COLORREF> rgb; // RGB(r, g, b) per pixel, row by row
    COLORREF at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};
// The pixels of a 32-bit top-down DIB of this size, filled by `draw` into a memory context.
Pixels drawnPixels(int width, int height, const std::function<void(HDC)>& draw);
Pixels capturePanel();
// The pixels of a loaded bitmap (the panel's skins, the background pattern).
Pixels bitmapPixels(HBITMAP bitmap);

// Resizes the main window so that its client area is `width` by `height` (or the least it can
// take), and lays it out for that size.
void setClientSize(int width, int height);
// Tells the main window's layout a client size, with the WM_SIZE the platform would send: for
// sizes below the least the window can really take.
void tellClientSize(int width, int height);
// Puts the main window back as start-up left it: restored, outer 520 x 400 at (100, 100), not
// topmost, Idle in FileMode with the file columns, both fields empty, the folder modes' options
// as they start (no sub-folders, threshold 95).
void restoreMainWindow();

// A child's rectangle in its parent's client coordinates.
RECT childPlace(HWND child);
// Rectangles compare and print as their four edges in the tests' expectations.
bool operator==(const RECT& a, const RECT& b);
void PrintTo(const RECT& rect, std::ostream* out);
// The colour the screen shows at client point (x, y) of `window`: what a person sees, the
// children's painting included (capturePanel asks the main window alone to draw).
COLORREF screenPixel(HWND window, int x, int y);
// Offers a key press in `target` to the message loop's key step (the window's keys, then the
// dialog keyboard handling), with Shift or Ctrl held or not; whether the step took it.
bool offerKey(HWND target, WPARAM key, bool shift = false, bool control = false);
// Runs `press` with the thread's key state showing Shift and Ctrl held or not, as a window's
// keys read them, and puts the state back; returns what `press` returns.
bool withModifiers(bool shift, bool control, const std::function<bool()>& press);

// A fresh folder for one test's files, under the system's temporary folder, removed when the
// test program ends. Its name holds the process id: test programs that share a Wine prefix (the
// same test of another tree, say) share its temporary folder too.
std::string scratchFolder(const std::string& name);
void writeFile(const std::string& path, const std::string& bytes);
// Runs `command` with the shell of the Linux side under Wine (Z: is the Linux root in every Wine
// prefix), answering the window's messages until it has succeeded; whether it did. Wine gives
// no handle to wait on for a Linux program, so the shell leaves a file once the command is done.
bool runOnLinux(const std::string& command);
