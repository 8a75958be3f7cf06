// Help and the About dialog.
#pragma once

#include <windows.h>

// Everything the program opens in the shell (the help page, folders, links) goes through this one
// function, so that tests can put a recorder in its place.
extern void (*openInShell)(const char* target);

// Opens ReadMe.htm from the program folder.
void openHelp();
// Shows the About dialog modally unless it is already open.
void showAbout(HWND owner);
INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM first, LPARAM second);
void showAboutPage(HWND dialog, int place);
