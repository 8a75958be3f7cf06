// What the user can do with the result list's rows: select all, copy, copy paths, open the files
// or their folders, compare a twin pair, save the results, order by a column. The context menu,
// the list's keys and the header clicks all come here.
#pragma once

#include <windows.h>
#include <commctrl.h>

// The commands of the row menu, which reach the main window as WM_COMMAND ids: Compare these
// two, Back and Show bytes are the window's own (app/), the rest runRowCommand's.
enum RowCommand : UINT {
    CopyRowsCommand = 100,
    CopyPathACommand,
    CopyPathBCommand,
    OpenFolderACommand,
    OpenFolderBCommand,
    OpenFileACommand,
    OpenFileBCommand,
    ComparePairCommand,
    SaveResultsCommand,
    SelectAllCommand,
    BackCommand,
    ShowBytesCommand,
    SelectCopiesCommand,
    CopyExtraCopiesCommand,
    // The rules of the copy that stays, in the order of KeepRule (twins/kept_copy.h): choosing
    // one sets it and selects the extra copies by it.
    KeepFirstCommand,
    KeepLastRuleCommand = KeepFirstCommand + 5,
};

// The menu for the rows selected now, its items enabled as they apply; "Back to the search" leads
// it `withBack` (the window has a search to go back to).
HMENU makeRowMenu(bool withBack);
// WM_CONTEXTMENU from the list: the menu at the pointer, or (from the keyboard, position -1)
// at the focused row. The chosen command goes to the main window as a WM_COMMAND, so that it
// meets the commands of the window's own (Compare these two, Back, Show bytes) in one table.
void showRowMenu(HWND mainWindow, LPARAM where, bool withBack);
// Carries out a command of the menu that acts on the list's rows alone; false when `command` is
// none of them (the window's own commands among them).
bool runRowCommand(HWND mainWindow, UINT command);
// Marks, in every set of identical files, the rows that pair the copy that stays, the file the
// rule of keptCopyRule picks (by the first rule, the file the set's first listed name opens,
// File A of its first row as the rows show now; never a file named only through symbolic
// links), with each extra copy: the rows that name the extra copies, each once, and no other
// row. "Copy paths of marked files" then copies just those; the selection is left as it was. An
// extra copy whose size or write time is no longer the search's gets no mark, and a message
// names it. After a folder search, while no job is going; whether any row was marked.
bool markExtraCopies(HWND mainWindow);
// A click on a row's check box, or Space on the focused row: the row's mark the other way.
void toggleMark(int row);
// LVN_KEYDOWN: the Menu key (the main window's WM_CONTEXTMENU from the keyboard), Ctrl+A and
// Ctrl+C (Enter and Ctrl+S are keys of the main window); whether the key was one of them.
bool takeListKey(HWND mainWindow, const NMLVKEYDOWN* key);
// LVN_COLUMNCLICK: the rows ordered by that column, or back in file order.
void orderByColumn(int column);
// The row the commands on one row act on: the focused row when it is selected, else the first
// selected; -1 for none.
int chosenRow();
// Whether `row` of the list is a twin row of a folder search: the only rows that name a pair.
bool isTwinRow(int row);
// Whether `row` is a File-mode row with a position: a run, or the bytes past the shorter file.
bool isRunRow(int row);
