// Save results: the whole list, header line first, as CSV or as tab-separated text.
#pragma once

#include <windows.h>

// Saves the rows as shown into the file the user chooses: CSV (UTF-8 with a byte-order mark)
// when its name ends in .csv, else tab-separated UTF-8. Never over a file the latest job compared;
// another file only when the user agrees to replace it; written beside it under a temporary name
// and then put in its place, so a failure leaves no half-written file. Every failure is told.
void saveResults(HWND mainWindow);
// What the save dialog suggests: a name after the latest job's folder or File A (for example
// "Pairmark twins of Photos.csv"), and the folder last saved to in this run of the program, else
// the Documents folder (empty when it is unknown). Each fills a text of TextSize bytes.
void suggestSaveName(char* name);
void suggestSaveFolder(char* folder);
