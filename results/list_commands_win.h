// What the user can do with the result list's rows: select all, copy, copy paths, open the files
// or their folders, compare a twin pair, save the results, order by a column. The context menu,
// the list's keys and the header clicks all come here.
#pragma once

#include <windows.h>
#include <commctrl.h>

// The commands of the row menu.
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
};

// What "Compare these two" does with a twin row: the window's drill-down, set once the window is
// made; false when the row was not compared.
extern bool (*compareTwinRow)(HWND mainWindow, int row);
// What "Back to the search" asks and does: whether a drill-down's search is kept to go back to,
// and the window's step back to it (false when there was none); set once the window is made.
extern bool (*canStepBack)();
extern bool (*stepBack)(HWND mainWindow);
// What "Show bytes" does with a File-mode row: the window's byte view, set likewise.
extern bool (*showRunBytes)(HWND mainWindow, int row);

// The menu for the rows selected now, its items enabled as they apply.
HMENU makeRowMenu();
// WM_CONTEXTMENU from the list: the menu at the pointer, or (from the keyboard, position -1)
// at the focused row; the chosen command is carried out.
void showRowMenu(HWND mainWindow, LPARAM where);
void runRowCommand(HWND mainWindow, UINT command);
// Marks, in every set of identical files, the rows that pair the copy that stays, the file the
// set's first listed name opens (File A of its first row as the rows show now; never a file
// named only through symbolic links), with each extra copy: the rows that name the extra copies,
// each once, and no other row. "Copy paths of marked files" then copies just those; the
// selection is left as it was. An extra copy whose size or write time is no longer the search's
// gets no mark, and a message names it. After a folder search, while no job is going; whether
// any row was marked.
bool markExtraCopies(HWND mainWindow);
// A click on a row's check box, or Space on the focused row: the row's mark the other way.
void toggleMark(int row);
// LVN_KEYDOWN: the Menu key, Ctrl+A and Ctrl+C (Enter and Ctrl+S are keys of the main window);
// whether the key was one of them.
bool takeListKey(HWND mainWindow, const NMLVKEYDOWN* key);
// LVN_COLUMNCLICK: the rows ordered by that column, or back in file order.
void orderByColumn(int column);
// Whether `row` of the list is a twin row of a folder search: the only rows that name a pair.
bool isTwinRow(int row);
