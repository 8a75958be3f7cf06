// What the window tests share: the real main window as start-up makes it, message pumping while
// a worker runs, and reading back what the platform shows.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

// Starts the program as its entry does (once per test program) and returns the main window.
HWND mainWindow();
// Handles the thread's messages for about `milliseconds`.
void pumpMessages(int milliseconds);
// Handles messages until `done` holds or `milliseconds` pass; whether it held.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 20000);
// Pumps until the run state is Idle again.
bool waitForIdle(int milliseconds = 60000);

// The report list's rows, each as its three cells.
using ListRow = std::vector<std::string>;
std::vector<ListRow> listRows();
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
Pixels capturePanel();

// Resizes the main window so that its client area is `width` by `height`.
void setClientSize(int width, int height);

// A fresh folder for one test's files, under the system's temporary folder.
std::string scratchFolder(const std::string& name);
void writeFile(const std::string& path, const std::string& bytes);
