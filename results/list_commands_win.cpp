// The commands on the result list's rows. Nothing here writes, moves or deletes a compared file:
// the rows are copied, the files opened in the shell, and the results saved elsewhere.
#include "results/list_commands_win.h"

#include <windowsx.h>

#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "files/file_stamp.h"
#include "results/extra_copies.h"
#include "results/row_text_win.h"
#include "results/rows_win.h"
#include "results/save_win.h"
#include "ui/clipboard_win.h"
#include "ui/layer_win.h"
#include "ui/message_box_win.h"

namespace {

bool folderMode() {
    return shownView->rows.shape == TextRows;
}

bool rowsWhole() {
    return listedJob->state == Idle;
}

// The search starts after the row given, so -1 begins at the top, and feeding each result back
// walks the selection in shown order until -1 ends it.
int nextSelected(int after) {
    return int(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(after), LVNI_SELECTED));
}

// The path of File A (side 0) or File B (side 1) of a row: a twin row's cell, or in File mode the
// job's own file.
void pathOf(int row, int side, char* path) {
    if (folderMode()) return rowCell(shownView->rows, storedRowAt(uint32_t(row)), side, path);
    copyText(side == 0 ? shownView->inputs.pathA : shownView->inputs.pathB, path);
}

bool hasPaths(int row) {
    return row >= 0 && (folderMode() ? isTwinRow(row) : shownView->inputs.pathA[0] != '\0');
}

void selectAll() {
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageA(resultList, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state));
}

void copyRows(HWND mainWindow) {
    TextSink sink;
    // Nothing selected leaves the clipboard as it is.
    if (nextSelected(-1) < 0 || !openSink(sink, TabbedText, nullptr)) return;
    for (int row = nextSelected(-1); row >= 0; row = nextSelected(row))
        putRow(sink, uint32_t(row), false);
    if (sink.failed || !putOnClipboard(mainWindow, sink.bytes, sink.used))
        MessageBoxA(mainWindow, "The rows could not be copied.", MessageBoxTitle,
                    MB_OK | MB_ICONERROR);
    closeSink(sink);
}

void copyPaths(HWND mainWindow, int side) {
    TextSink sink; // a path per selected twin row
    if (!openSink(sink, TabbedText, nullptr)) return;
    for (int row = nextSelected(-1); row >= 0; row = nextSelected(row)) {
        if (!isTwinRow(row)) continue;
        char path[TextSize];
        pathOf(row, side, path);
        putText(sink, path, std::strlen(path));
        putText(sink, "\r\n", 2);
    }
    if (sink.failed || !putOnClipboard(mainWindow, sink.bytes, sink.used))
        MessageBoxA(mainWindow, "The paths could not be copied.", MessageBoxTitle,
                    MB_OK | MB_ICONERROR);
    closeSink(sink);
}

void putPathLine(TextSink& sink, const char* path) {
    putText(sink, path, std::strlen(path));
    putText(sink, "\r\n", 2);
}

// The extra copies looked at again before they are named: those that changed since the search,
// as the message names them.
struct CopiesChecked {
    TextSink* paths;  // the copies still as compared, a path a line, or null
    uint32_t changed; // copies left out
    TextSink message; // the first of them, a path a line
};
constexpr uint32_t ChangedNamed = 20; // copies the message names; the rest it counts

// Whether the copy is still as the search saw it: the same size and write time. A copy whose
// write time the search could not tell, or that cannot be opened now, is taken as changed.
bool asCompared(void* context, const ExtraCopy& copy) {
    auto& checked = *static_cast<CopiesChecked*>(context);
    FileStamp now = stampOfPath(copy.path);
    if (copy.written != 0 && now == FileStamp{true, copy.size, copy.written}) return true;
    if (checked.changed++ < ChangedNamed) putPathLine(checked.message, copy.path);
    return false;
}

void takeAsCompared(void* context, const ExtraCopy& copy) {
    auto& checked = *static_cast<CopiesChecked*>(context);
    if (asCompared(context, copy)) putPathLine(*checked.paths, copy.path);
}

void putString(TextSink& sink, const char* text) {
    putText(sink, text, std::strlen(text));
}

// Says how many copies were left out, and which (the first ChangedNamed), when any were.
void tellChanged(HWND mainWindow, const CopiesChecked& checked) {
    if (checked.changed == 0) return;
    TextSink shown;
    if (!openSink(shown, TabbedText, nullptr)) {
        MessageBoxA(mainWindow, NotEnoughMemory, MessageBoxTitle, MB_OK | MB_ICONERROR);
        return;
    }
    char count[24];
    formatDecimal(checked.changed, count);
    putString(shown, count);
    putString(shown, checked.changed == 1 ? " extra copy was" : " extra copies were");
    putString(shown, " left out: changed since the search.\r\n\r\n");
    putText(shown, checked.message.bytes, checked.message.used);
    if (checked.changed > ChangedNamed) {
        formatDecimal(checked.changed - ChangedNamed, count);
        putString(shown, "and ");
        putString(shown, count);
        putString(shown, " more");
    }
    putText(shown, "", 1);
    MessageBoxA(mainWindow, shown.failed ? NotEnoughMemory : shown.bytes, MessageBoxTitle,
                MB_OK | MB_ICONWARNING);
    closeSink(shown);
}

// The extra copies the marked rows name, a path a line, each once: what a user would remove to
// keep one copy of each set, never the copy that stays. Each is looked at again first, and one
// that changed since the search is left out, and named in a message.
void copyMarkedCopies(HWND mainWindow) {
    uint32_t rows = shownRows(shownView->rows);
    auto* selected = static_cast<uint8_t*>(std::calloc(rows ? rows : 1, 1));
    TextSink sink;
    CopiesChecked checked = {&sink, 0, {}};
    bool opened = openSink(sink, TabbedText, nullptr);
    bool messageOpened = openSink(checked.message, TabbedText, nullptr);
    if (!selected || !opened || !messageOpened) {
        std::free(selected);
        if (opened) closeSink(sink);
        if (messageOpened) closeSink(checked.message);
        MessageBoxA(mainWindow, NotEnoughMemory, MessageBoxTitle, MB_OK | MB_ICONERROR);
        return;
    }
    for (uint32_t row = 0; row < rows; ++row) selected[row] = rowMarked(row);
    bool listed =
        listExtraCopies(shownView->rows, storedRowAt, rows, selected, takeAsCompared, &checked);
    std::free(selected);
    if (!listed || sink.failed || !putOnClipboard(mainWindow, sink.bytes, sink.used))
        MessageBoxA(mainWindow, "The paths could not be copied.", MessageBoxTitle,
                    MB_OK | MB_ICONERROR);
    else
        tellChanged(mainWindow, checked);
    closeSink(sink);
    closeSink(checked.message);
}

void openFolderOf(int row, int side) {
    char path[TextSize], parameters[TextSize + 16];
    pathOf(row, side, path);
    // Explorer opens the folder with the file selected.
    if (!joinTexts(parameters, "/select,\"", path)) return;
    appendText(parameters, "\"");
    uiLayer.openInShell("explorer.exe", parameters);
}

void openFile(int row, int side) {
    char path[TextSize];
    pathOf(row, side, path);
    uiLayer.openInShell(path, nullptr);
}

bool anySet() {
    uint32_t rows = shownRows(shownView->rows);
    for (uint32_t row = 0; row < rows; ++row)
        if (storedCopySet(shownView->rows, row)) return true;
    return false;
}

bool anyMarked() {
    uint32_t rows = shownRows(shownView->rows);
    for (uint32_t row = 0; row < rows; ++row)
        if (rowMarked(row)) return true;
    return false;
}

void addItem(HMENU menu, UINT command, const char* text, bool enabled) {
    AppendMenuA(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), command, text);
}

// "Select extra copies", named for the rule in force, and the rules to choose from.
void addCopyItems(HMENU menu, bool enabled) {
    static const char* const keeps[KeepRules] = {"the first listed",  "a copy in the reference",
                                                 "the oldest",        "the newest",
                                                 "the shortest path", "the longest path"};
    static const char* const rules[KeepRules] = {"&First listed",        "In the &reference folder",
                                                 "&Oldest (write time)", "&Newest (write time)",
                                                 "&Shortest path",       "&Longest path"};
    char text[96];
    copyText("Mark e&xtra copies (each set keeps ", text);
    appendText(appendText(text, keeps[keptCopyRule]), ")\tCtrl+D");
    addItem(menu, SelectCopiesCommand, text, enabled);
    HMENU choices = CreatePopupMenu();
    for (uint32_t rule = 0; rule < KeepRules; ++rule)
        addItem(choices, KeepFirstCommand + rule, rules[rule], true);
    CheckMenuRadioItem(choices, KeepFirstCommand, KeepLastRuleCommand,
                       KeepFirstCommand + uint32_t(keptCopyRule), MF_BYCOMMAND);
    AppendMenuA(menu, MF_POPUP | (enabled ? MF_ENABLED : MF_GRAYED),
                reinterpret_cast<UINT_PTR>(choices), "The copy that sta&ys");
}

} // namespace

// The row the commands on one row act on: the focused row when it is selected, else the first
// selected; -1 for none.
int chosenRow() {
    // Focus and selection are separate in a list view: with rows 2 and 5 selected, focus on 5
    // gives 5, but focus on an unselected 7 gives 2.
    int focused = int(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (focused >= 0 &&
        SendMessageA(resultList, LVM_GETITEMSTATE, focused, LVIS_SELECTED) & LVIS_SELECTED)
        return focused;
    return nextSelected(-1);
}

// A twin row names two files; the closing row and a file's own row do not.
bool isTwinRow(int row) {
    return row >= 0 && uint32_t(row) < shownRows(shownView->rows) && folderMode() &&
           storedTwin(shownView->rows, storedRowAt(uint32_t(row)));
}

bool isRunRow(int row) {
    if (row < 0 || folderMode()) return false;
    char position[TextSize];
    rowCell(shownView->rows, storedRowAt(uint32_t(row)), 0, position);
    return position[0] >= '0' && position[0] <= '9';
}

HMENU makeRowMenu(bool withBack) {
    HMENU menu = CreatePopupMenu();
    int row = chosenRow();
    bool idle = rowsWhole(), paths = hasPaths(row);
    if (withBack) {
        addItem(menu, BackCommand, "&Back to the search\tAlt+Left", true);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    addItem(menu, SelectAllCommand, "Select &all\tCtrl+A", shownRows(shownView->rows) > 0);
    addItem(menu, CopyRowsCommand, "&Copy\tCtrl+C", row >= 0);
    if (!folderMode()) addItem(menu, ShowBytesCommand, "Show &bytes\tEnter", isRunRow(row));
    if (folderMode()) {
        // A mark under the name's last letter reads as a stray underscore after it.
        addItem(menu, CopyPathACommand, "Copy pat&h of File A", paths);
        addItem(menu, CopyPathBCommand, "Copy pa&th of File B", paths);
        addItem(menu, CopyExtraCopiesCommand, "Copy paths of mar&ked files", anyMarked());
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    addItem(menu, OpenFolderACommand, "Open containing &folder of File A", paths);
    addItem(menu, OpenFolderBCommand, "Open containing fo&lder of File B", paths);
    addItem(menu, OpenFileACommand, "&Open File A", paths);
    addItem(menu, OpenFileBCommand, "O&pen File B", paths);
    if (folderMode())
        addItem(menu, ComparePairCommand, "Co&mpare these two\tEnter", idle && isTwinRow(row));
    if (folderMode()) addCopyItems(menu, idle && anySet());
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    addItem(menu, SaveResultsCommand, "&Save results...\tCtrl+S", idle);
    return menu;
}

void showRowMenu(HWND mainWindow, LPARAM where, bool withBack) {
    POINT at = {GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (where == -1) { // from the keyboard: beside the focused row
        RECT place = {LVIR_BOUNDS, 0, 0, 0};
        int row = chosenRow();
        if (row < 0 ||
            !SendMessageA(resultList, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&place)))
            place = {0, 0, 0, 0};
        at = {place.left + 16, place.bottom};
        ClientToScreen(resultList, &at);
    }
    HMENU menu = makeRowMenu(withBack);
    UINT command = UINT(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, mainWindow, nullptr));
    DestroyMenu(menu);
    // Sent, not posted: the command is carried out before the menu's caller goes on, as before.
    if (command) SendMessageA(mainWindow, WM_COMMAND, command, 0);
}

bool runRowCommand(HWND mainWindow, UINT command) {
    int row = chosenRow();
    bool paths = hasPaths(row);
    switch (command) {
    case CopyRowsCommand: copyRows(mainWindow); break;
    case CopyPathACommand: copyPaths(mainWindow, 0); break;
    case CopyPathBCommand: copyPaths(mainWindow, 1); break;
    case CopyExtraCopiesCommand: copyMarkedCopies(mainWindow); break;
    case OpenFolderACommand:
        if (paths) openFolderOf(row, 0);
        break;
    case OpenFolderBCommand:
        if (paths) openFolderOf(row, 1);
        break;
    case OpenFileACommand:
        if (paths) openFile(row, 0);
        break;
    case OpenFileBCommand:
        if (paths) openFile(row, 1);
        break;
    case SaveResultsCommand: saveResults(mainWindow); break;
    case SelectAllCommand: selectAll(); break;
    case SelectCopiesCommand: markExtraCopies(mainWindow); break;
    default:
        if (command < KeepFirstCommand || command > KeepLastRuleCommand) return false;
        keptCopyRule = KeepRule(command - KeepFirstCommand);
        markExtraCopies(mainWindow);
    }
    return true;
}

bool takeListKey(HWND mainWindow, const NMLVKEYDOWN* key) {
    // Shift+F10 reaches the list's default handling, which sends WM_CONTEXTMENU; the Menu key
    // does not under Wine, so it asks for the menu here, as the keyboard does: at the focused row.
    if (key->wVKey == VK_APPS) {
        SendMessageA(mainWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(resultList), -1);
        return true;
    }
    if (!(GetKeyState(VK_CONTROL) & 0x8000)) return false;
    switch (key->wVKey) {
    case 'A': selectAll(); return true;
    case 'C': copyRows(mainWindow); return true;
    default: return false;
    }
}

bool markExtraCopies(HWND mainWindow) {
    if (!folderMode() || !rowsWhole()) return false;
    uint32_t rows = shownRows(shownView->rows);
    auto* chosen = static_cast<uint8_t*>(std::malloc(rows ? rows : 1));
    CopiesChecked checked = {nullptr, 0, {}};
    bool messageOpened = openSink(checked.message, TabbedText, nullptr);
    if (!chosen || !messageOpened ||
        !chooseExtraCopyRows(shownView->rows, storedRowAt, rows, chosen, asCompared, &checked)) {
        std::free(chosen);
        if (messageOpened) closeSink(checked.message);
        MessageBoxA(mainWindow, NotEnoughMemory, MessageBoxTitle, MB_OK | MB_ICONERROR);
        return false;
    }
    clearMarks();
    int first = -1;
    for (uint32_t shown = 0; shown < rows; ++shown) {
        if (!chosen[shown]) continue;
        if (!markRow(shown, true)) {
            first = -2; // the marks found no memory
            break;
        }
        if (first < 0) first = int(shown);
    }
    std::free(chosen);
    if (first == -2) {
        clearMarks();
        MessageBoxA(mainWindow, NotEnoughMemory, MessageBoxTitle, MB_OK | MB_ICONERROR);
        closeSink(checked.message);
        return false;
    }
    if (first >= 0) SendMessageA(resultList, LVM_ENSUREVISIBLE, first, FALSE);
    tellChanged(mainWindow, checked);
    closeSink(checked.message);
    return first >= 0;
}

void toggleMark(int row) {
    if (row >= 0 && rowsWhole()) markRow(uint32_t(row), !rowMarked(uint32_t(row)));
}

void orderByColumn(int column) {
    if (!rowsWhole() || column < 0 || column >= rowColumns(shownView->rows.shape)) return;
    RowOrder by;
    bool reversed = false;
    if (folderMode()) {
        by = RowOrder(column);
        reversed =
            shownView->place.orderBy == by && !shownView->place.reversed; // a second click reverses
    } else {
        if (column != 1) return; // File mode orders by length only, and back
        by = shownView->place.orderBy == ByLength ? FileOrder : ByLength;
    }
    if (!orderShownRows(by, reversed)) {
        MessageBoxA(GetParent(resultList), NotEnoughMemory, MessageBoxTitle, MB_OK | MB_ICONERROR);
        return;
    }
    // A selection would now name other rows.
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED;
    SendMessageA(resultList, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state));
    showOrderOf(by, reversed);
}
