// The panel's test support: pointer, drops, expected pixels, dialogs answered from a thread.
#include "panel_support.h"

#include <shlobj.h>

#include <cstring>

#include "app/frame_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "panel/panel_win.h"

namespace {
LPARAM pointerAt = 0; // where movePointer left the pointer
} // namespace

void movePointer(int x, int y) {
    pointerAt = MAKELPARAM(x, y);
    SendMessageA(mainWindow(), WM_MOUSEMOVE, 0, pointerAt);
}

void pressButton() {
    SendMessageA(mainWindow(), WM_LBUTTONDOWN, MK_LBUTTON, pointerAt);
}

void releaseButton() {
    SendMessageA(mainWindow(), WM_LBUTTONUP, 0, pointerAt);
}

void clickAt(int x, int y) {
    movePointer(x, y);
    pressButton();
    releaseButton();
}

void showState(uint32_t runState) {
    app.runState = runState;
    showRunFace(mainWindow());
}

void darkenPanel() {
    // (5, 60) lies left of the switch, below Start and left of any button column.
    for (int group = 0; group < 3; ++group) movePointer(5, 60);
}

std::string litElements() {
    const std::pair<uint32_t, const char*> flags[] = {
        {win.hotAbout, "About"},     {win.hotHelp, "Help"},         {win.hotChooseA, "ChooseA"},
        {win.hotChooseB, "ChooseB"}, {win.hotModeSwitch, "Switch"}, {win.hotStart, "Start"},
    };
    std::string lit;
    for (const auto& [flag, name] : flags)
        if (flag) lit += (lit.empty() ? "" : "+") + std::string(name);
    return lit;
}

void useMode(uint32_t mode) {
    app.compareMode = mode;
    setupResultColumns(mainWindow());
    pumpMessages(20);
}

void settlePanel() {
    mainWindow();
    setClientSize(500, 300);
    useMode(FileMode);
    darkenPanel();
}

HGLOBAL dropPaths(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) list += path + '\0';
    list += '\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES); // the names follow the header
    drop->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(block);
    SendMessageA(mainWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    return block;
}

Pixels backgroundPixels(int width, int height) {
    return drawnPixels(width, height, [&](HDC dc) {
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, win.windowClass.hbrBackground);
    });
}

Pixels screenPixels() {
    HWND window = mainWindow();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    UpdateWindow(window);
    pumpMessages(50);
    RECT client;
    GetClientRect(window, &client);
    return drawnPixels(client.right, client.bottom, [&](HDC dc) {
        HDC windowDc = GetDC(window);
        BitBlt(dc, 0, 0, client.right, client.bottom, windowDc, 0, 0, SRCCOPY);
        ReleaseDC(window, windowDc);
    });
}

int differingPixels(const Pixels& one, const Pixels& other, int left, int top, int right,
                    int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += one.at(x, y) != other.at(x, y);
    return count;
}

int pixelsOfColour(const Pixels& pixels, COLORREF colour, int left, int top, int right,
                   int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += pixels.at(x, y) == colour;
    return count;
}

DialogWatch::DialogWatch(const char* className, const char* title, std::function<void(HWND)> answer)
    : watcher([this, className, title, answer] {
          const DWORD uiThread = GetWindowThreadProcessId(win.mainWindow, nullptr);
          while (!stop) {
              HWND found = FindWindowA(className, title);
              if (found && IsWindowVisible(found) &&
                  GetWindowThreadProcessId(found, nullptr) == uiThread) {
                  Sleep(100); // let the dialog finish setting itself up
                  answer(found);
                  done = true;
                  return;
              }
              Sleep(20);
          }
      }) {}

DialogWatch::~DialogWatch() {
    stop = true;
    watcher.join();
}

std::string messageBoxText(HWND box) {
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text,
                    sizeof text); // the message's static control
    return text;
}
