// The main window's keys: which key sends which command (one accelerator table, translated by
// the message loop), and what each command does. A new key is one row in `keys` and, for a new
// command, one row in `commands`.
#include "app/keys_win.h"

#include <iterator>

#include "app/commands_win.h"
#include "app/window_state_win.h"
#include "app/drilldown_win.h"
#include "results/list_commands_win.h"
#include "results/save_win.h"
#include "results/rows_win.h"

namespace {

// Out of the way of IDOK and IDCANCEL, which the dialog keyboard handling sends, and of the row
// menu's commands (results/list_commands_win.h), which come here too.
enum KeyCommand : WORD {
    EnterCommand = 200, // Enter: starts a job from a path field
    StartCommand,
    AbortCommand,
    ModeCommand,
    HelpCommand,
    ChooseCommand, // the Choose button of the field that has the focus
    SaveCommand,   // Save results
    CopiesCommand, // select the extra copies of every set of identical files
};

constexpr ACCEL keys[] = {
    {FVIRTKEY, VK_RETURN, EnterCommand},       {FVIRTKEY, VK_F5, StartCommand},
    {FVIRTKEY, VK_ESCAPE, AbortCommand},       {FVIRTKEY, VK_F4, ModeCommand},
    {FVIRTKEY | FCONTROL, 'M', ModeCommand},   {FVIRTKEY, VK_F1, HelpCommand},
    {FVIRTKEY | FCONTROL, 'O', ChooseCommand}, {FVIRTKEY | FCONTROL, 'S', SaveCommand},
    {FVIRTKEY | FALT, VK_LEFT, BackCommand},   {FVIRTKEY | FCONTROL, 'D', CopiesCommand},
};

bool fieldHasFocus() {
    HWND focus = GetFocus();
    return focus && (focus == win.pathFieldA || focus == win.pathFieldB ||
                     focus == win.thresholdField || focus == win.subfoldersBox);
}

// Enter in a field starts a run; on a row of the result list it shows that run's bytes, or
// compares that twin pair.
void enterPressed(HWND window) {
    if (fieldHasFocus()) carryOut(window, StartButton);
    if (GetFocus() != resultList) return;
    int row = int(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (!showRowBytes(window, row)) compareRow(window, row);
}
void startPressed(HWND window) {
    carryOut(window, StartButton);
}
void abortPressed(HWND window) {
    carryOut(window, AbortButton);
}
void modePressed(HWND window) {
    carryOut(window, ModeSwitch);
}
void helpPressed(HWND window) {
    carryOut(window, HelpButton);
}
void savePressed(HWND window) {
    saveResults(window);
}
void backPressed(HWND window) {
    goBack(window);
}
// The row menu's commands that are the window's: what it does with the row the menu was for.
void comparePressed(HWND window) {
    compareRow(window, chosenRow());
}
void showBytesPressed(HWND window) {
    int row = chosenRow();
    if (isRunRow(row)) showRowBytes(window, row);
}
void copiesPressed(HWND window) {
    markExtraCopies(window);
}
void choosePressed(HWND window) {
    carryOut(window, GetFocus() == win.pathFieldB ? ChooseButtonB : ChooseButtonA);
}

struct CommandRoute {
    WORD id;
    void (*run)(HWND window);
};

constexpr CommandRoute commands[] = {
    {EnterCommand, enterPressed},         {StartCommand, startPressed},
    {AbortCommand, abortPressed},         {ModeCommand, modePressed},
    {HelpCommand, helpPressed},           {ChooseCommand, choosePressed},
    {SaveCommand, savePressed},           {BackCommand, backPressed},
    {CopiesCommand, copiesPressed},       {ComparePairCommand, comparePressed},
    {ShowBytesCommand, showBytesPressed},
};

} // namespace

HACCEL createKeys() {
    return CreateAcceleratorTableA(const_cast<ACCEL*>(keys), int(std::size(keys)));
}

bool takeKey(MSG* message) {
    // Only the main window and its children: a dialog of its own runs its own loop.
    HWND window = win.mainWindow;
    if (message->hwnd != window && !IsChild(window, message->hwnd)) return false;
    // Backspace steps back in the list only: in a field it deletes.
    if (message->message == WM_KEYDOWN && message->wParam == VK_BACK &&
        message->hwnd == resultList && goBack(window))
        return true;
    return TranslateAcceleratorA(window, win.keys, message) || IsDialogMessageA(window, message);
}

bool runWindowCommand(HWND window, WORD id) {
    for (const CommandRoute& command : commands)
        if (command.id == id) {
            command.run(window);
            return true;
        }
    return false;
}
