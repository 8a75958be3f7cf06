// The folder search's filters in the window: the Filters dialog of the Options menu and what
// Start takes from it.
#pragma once

#include <windows.h>

constexpr int FiltersDialogId = 1030;
constexpr int IncludeMasksId = 1031; // "Only files named": masks a file must match
constexpr int ExcludeMasksId = 1032; // "Leave out files and folders named"
constexpr int LeastSizeId = 1033;    // "Sizes from"
constexpr int MostSizeId = 1034;     // "to"

// The dialog, filled with the filters in force; OK keeps what it shows once both sizes read
// (a size that does not is refused with a message and the dialog stays), Cancel keeps the old.
void showFilters(HWND owner);
// Whether any filter is set, for the Options menu's check mark.
bool filtersSet();
// The filters into the run about to start.
void takeFilters();
