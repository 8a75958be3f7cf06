// What the panel's window tests share: the pointer and button as a user moves and releases them,
// files dropped as the shell drops them, the pixels the panel should show, and dialogs answered
// from another thread so that no test waits on a modal window.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

// WM_MOUSEMOVE to (x, y) of the client area; WM_LBUTTONDOWN and WM_LBUTTONUP where the pointer
// was moved last.
void movePointer(int x, int y);
void pressButton();
void releaseButton();
// Moves, presses and releases over (x, y), as a click there does.
void clickAt(int x, int y);
// Sets the job state and paints the panel's face for it, as the user would then see it.
void showState(uint32_t runState);
// Moves over empty space until no element is lit (one group goes dark per move).
void darkenPanel();
// The six hover flags as a word: "About", "Help", "ChooseA", "ChooseB", "Switch", "Start", joined
// by "+", or "" when none is lit.
std::string litElements();

// Puts the program in `mode` (a CompareMode) as the switch leaves it, while Idle.
void useMode(uint32_t mode);
// The panel as the pointer and command tests start from: the main window running, its client
// area 500 x 300, File mode, nothing lit.
void settlePanel();

// A WM_DROPFILES with a real DROPFILES block holding `paths`, as the shell sends it; returns the
// block, which the window releases.
HGLOBAL dropPaths(const std::vector<std::string>& paths);
// The same with the names in UTF-16, as the shell drops them today.
HGLOBAL dropPaths(const std::vector<std::wstring>& paths);

// The window's class background alone, as it tiles a client area of this size.
Pixels backgroundPixels(int width, int height);
// What the screen shows of the client area once every pending paint is done.
Pixels screenPixels();
// How many pixels of the rectangle (left, top)-(right, bottom) differ between the two.
int differingPixels(const Pixels& one, const Pixels& other, int left, int top, int right,
                    int bottom);
// How many pixels of the rectangle have exactly this colour.
int pixelsOfColour(const Pixels& pixels, COLORREF colour, int left, int top, int right, int bottom);

// Watches from a thread of its own for a top-level window of `className` (and `title`, unless null)
// that the interface thread shows, hands it to `answer` once, and stops. The answer runs on the
// watching thread, so it must only post or send to the dialog.
class DialogWatch {
  public:
    DialogWatch(const char* className, const char* title, std::function<void(HWND)> answer);
    ~DialogWatch();
    // Whether the dialog came and was answered. The interface thread may act on a posted answer
    // before the watcher has marked it given, so a dialog that was found is waited on.
    bool answered() const;

  private:
    std::atomic<bool> found{false}, done{false}, stop{false};
    std::thread watcher;
};

// Polls `holds`, from a thread that pumps no messages, until it holds or `milliseconds` pass;
// whether it held.
bool waitUntil(const std::function<bool()>& holds, int milliseconds = 60000);

// Answers the folder browser (titled "Choose a folder"): reads the line above its tree into
// `title`, then chooses `pick` (a folder's full path) or cancels when it is empty. Under Wine only
// the first browser of a process takes a selection sent to it, so a test program picks at most
// once.
DialogWatch answerFolderBrowser(const std::string& pick, std::string* title);

// The text of a message box's message.
std::string messageBoxText(HWND box);
