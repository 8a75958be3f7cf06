// Help and the About dialog.
#pragma once

#include <windows.h>

#include "ui/shell_win.h"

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

// Opens ReadMe.htm from the program folder.
void openHelp();
// Shows the About dialog modally unless it is already open.
void showAbout(HWND owner);
INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM first, LPARAM second);
void showAboutPage(HWND dialog, int place);
