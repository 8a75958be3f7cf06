// The panel's test support: pointer, drops, expected pixels, dialogs answered from a thread.
#include "panel_support.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>

#include "app/modes_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "app/job_face_win.h"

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
    app.control.state = runState;
    showJobFace(mainWindow());
}

void darkenPanel() {
    // (5, 60) lies left of the switch, below Start and left of any button column.
    for (int group = 0; group < 3; ++group) movePointer(5, 60);
}

std::string litElements() {
    const std::pair<uint32_t, const char*> flags[] = {
        {panel.hotAbout, "About"},       {panel.hotHelp, "Help"},
        {panel.hotChooseA, "ChooseA"},   {panel.hotChooseB, "ChooseB"},
        {panel.hotModeSwitch, "Switch"}, {panel.hotStart, "Start"},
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

namespace {

// Sends WM_DROPFILES with a DROPFILES block holding the names of `list`, each with its
// terminator, then the closing empty name.
template <typename Text> HGLOBAL dropNames(const std::vector<Text>& paths) {
    Text list;
    for (const Text& path : paths) list += path + typename Text::value_type(0);
    list += typename Text::value_type(0);
    size_t bytes = list.size() * sizeof(typename Text::value_type);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES); // the names follow the header
    drop->fWide = sizeof(typename Text::value_type) == sizeof(wchar_t);
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), bytes);
    GlobalUnlock(block);
    SendMessageA(mainWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    return block;
}

} // namespace

HGLOBAL dropPaths(const std::vector<std::string>& paths) {
    return dropNames(paths);
}

HGLOBAL dropPaths(const std::vector<std::wstring>& paths) {
    return dropNames(paths);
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

namespace {

// The dialog manager gives the focus to a control of a dialog once WM_INITDIALOG has set it up,
// so the focus inside the dialog says it is ready for an answer; a message sent through then
// says its thread takes messages. A fresh Wine prefix sets up its first dialogs slowly. A popup
// menu (#32768) never takes the focus, which stays where it was while the menu's own loop runs:
// for a menu the message alone tells (waiting for its focus cost a minute each time).
bool dialogIsReady(HWND dialog, DWORD thread) {
    char className[16] = {};
    GetClassNameA(dialog, className, sizeof className);
    if (std::strcmp(className, "#32768") != 0) {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(thread, &info) || !info.hwndFocus) return false;
        if (info.hwndFocus != dialog && !IsChild(dialog, info.hwndFocus)) return false;
    }
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) != 0;
}

// The first visible top-level window of the class and title that `thread` made: another
// program's windows of that class (a menu, a message box) may come before it.
HWND shownBy(DWORD thread, const char* className, const char* title) {
    for (HWND found = nullptr; (found = FindWindowExA(nullptr, found, className, title));)
        if (IsWindowVisible(found) && GetWindowThreadProcessId(found, nullptr) == thread)
            return found;
    return nullptr;
}

} // namespace

DialogWatch::DialogWatch(const char* className, const char* title, std::function<void(HWND)> answer)
    : watcher([this, className, title, answer] {
          const DWORD uiThread = GetWindowThreadProcessId(win.mainWindow, nullptr);
          while (!stop) {
              HWND dialog = shownBy(uiThread, className, title);
              if (dialog) {
                  // Answered even past the bound, so that a test fails rather than hangs.
                  waitUntil([&] { return dialogIsReady(dialog, uiThread); });
                  found = true;
                  answer(dialog);
                  done = true;
                  return;
              }
              Sleep(20); // a poll: the dialog is not there yet
          }
      }) {}

bool waitUntil(const std::function<bool()>& holds, int milliseconds) {
    DWORD until = GetTickCount() + DWORD(milliseconds);
    while (!holds()) {
        if (int(until - GetTickCount()) <= 0) return false;
        Sleep(10); // a poll from a thread that has no messages of its own to handle
    }
    return true;
}

bool DialogWatch::answered() const {
    if (found) waitUntil([this] { return done.load(); });
    return done;
}

DialogWatch::~DialogWatch() {
    stop = true;
    watcher.join();
}

namespace {

// The text of the item selected in the browser's folder tree.
std::string selectedFolderName(HWND browser) {
    HWND tree = FindWindowExA(browser, nullptr, WC_TREEVIEWA, nullptr);
    auto item = HTREEITEM(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    char text[TextSize] = {};
    TVITEMA record = {};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = TextSize;
    if (!item || !SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record))) return "";
    return text;
}

// Selects `pick` in the browser and waits until its tree shows it selected: a fresh prefix
// opens the branch slowly, and OK before that would choose the Desktop. The selection is asked
// for again while it has not taken, each time after twice as long: every request starts the
// tree's walk down to the folder again, so on a loaded machine requests two seconds apart never
// let a deep folder's walk end.
void selectInBrowser(HWND browser, const std::string& pick) {
    const std::string name = pick.substr(pick.find_last_of('\\') + 1);
    int patience = 2000;
    waitUntil(
        [&] {
            SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(pick.c_str()));
            bool shown = waitUntil([&] { return selectedFolderName(browser) == name; }, patience);
            patience *= 2;
            return shown;
        },
        120000);
}

} // namespace

DialogWatch answerFolderBrowser(const std::string& pick, std::string* title) {
    return DialogWatch("#32770", "Choose a folder", [title, pick](HWND browser) {
        char text[TextSize] = {};
        GetDlgItemTextA(browser, 0x3742, text, TextSize); // the line above the tree
        *title = text;
        if (!pick.empty()) selectInBrowser(browser, pick);
        PostMessageA(browser, WM_COMMAND, pick.empty() ? IDCANCEL : IDOK, 0);
    });
}

std::string messageBoxText(HWND box) {
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text,
                    sizeof text); // the message's static control
    return text;
}
