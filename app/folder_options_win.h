// The folder modes' own settings, where field B stands in File mode: "Include sub-folders", the
// similarity threshold, and the Options menu (the reference folder and what the search lists).
#pragma once

#include <windows.h>

constexpr int SubfoldersId = 1014; // the check box "Include sub-folders"
constexpr int ThresholdId = 1015;  // the threshold box, a whole percentage from 1 to 100
constexpr int OptionsId = 1018;    // the button "Options", which opens their menu
// The Options menu's commands, each a check item that the menu's button and a test send alike.
constexpr WORD ReferenceCommand = 5101;       // "The first folder is the reference"
constexpr WORD WithinReferenceCommand = 5102; // "List pairs within the reference too"
constexpr WORD UniqueCommand = 5103;          // "Only files with no twin in the reference"
constexpr WORD FiltersCommand = 5104;         // "Filters...": the Filters dialog

// The check box, the threshold's label and box, made once with the window after the fields and
// the tool-tip control.
void createFolderOptions(HWND window);
// Lays them out in field B's row: from `left`, `top`, as tall as a field.
void placeFolderOptions(int left, int top, int height);
// Shown in the folder modes, usable only while no job is going.
void showFolderOptions(bool folderMode, bool idle);
// The Options button was pressed: its menu, below it, and the chosen item carried out.
void showOptionsMenu(HWND window);
// One of the menu's commands: its setting turned over, or the Filters dialog; false for another
// id.
bool runOptionCommand(HWND window, WORD id);
// Takes the settings into the job about to start; a threshold outside 1 to 100 is refused with
// a message, the box shows the last good one again, and the job does not start (false); so is
// a reference with fewer than two folders in field A.
bool takeFolderOptions(HWND window);
