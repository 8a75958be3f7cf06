// Help and the About dialog.
#pragma once

#include <windows.h>

#include "ui/layer_win.h"

// The About dialog's template and the ids of its controls.
constexpr int AboutDialogId = 1025;
constexpr int PageButtonId = 3; // "Open Dirs" on the page of the program's folders
constexpr int MailButtonId = 1000;
constexpr int SiteButtonId = 1002;
constexpr int PageSelectorId = 1003;
constexpr int MailFieldId = 850;
constexpr int SiteFieldId = 851;
constexpr int PageTextId = 1015;

// The pages, at their places in the page selector.
enum AboutPage : int {
    MailDetailsPage = 0, // the maker's postal address
    ProgramDirsPage = 1, // the program and data folders, with "Open Dirs"
    DiagnosticsPage = 2, // the description of the system
};

// The maker's addresses that the dialog shows and opens.
extern const char SupportMailAddress[];
extern const char SiteAddress[];
extern const char PostalDetails[];

// The folders the dialog names and opens, each ending in a backslash: the program's own and the
// one that holds the user's data.
struct ProgramFolders {
    const char* program;
    const char* data;
};

// Opens ReadMe.htm from `programFolder`; says so in a box over `owner` when its path does not
// fit.
void openHelp(HWND owner, const char* programFolder);
// Shows the About dialog modally unless it is already open.
void showAbout(HWND owner, const ProgramFolders& folders);
// Whether the About dialog is showing.
bool aboutIsOpen();
// The dialog's procedure; WM_INITDIALOG's parameter is the ProgramFolders it shows, which must
// outlive the dialog.
INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM first, LPARAM second);
void showAboutPage(HWND dialog, int place);
