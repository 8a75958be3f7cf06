// Paths given on the command line, as Explorer's Send To and difference tools give them.
#pragma once

#include <windows.h>

// `Pairmark.exe FILE_A FILE_B` compares the two files in File mode, `Pairmark.exe FOLDER`
// searches the folder in Directory mode; anything else that names paths tells the user what
// was wrong and starts nothing. No paths: nothing happens. `commandLine` is the whole line,
// the program's own name first, as GetCommandLineW gives it.
void openFromCommandLine(HWND window, const wchar_t* commandLine);
