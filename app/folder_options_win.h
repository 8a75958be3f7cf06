// The folder modes' own settings, where field B stands in File mode: "Include sub-folders" and
// the similarity threshold.
#pragma once

#include <windows.h>

constexpr int SubfoldersId = 1014; // the check box "Include sub-folders"
constexpr int ThresholdId = 1015;  // the threshold box, a whole percentage from 1 to 100

// The check box, the threshold's label and box, made once with the window after the fields and
// the tool-tip control.
void createFolderOptions(HWND window);
// Lays them out in field B's row: from `left`, `top`, as tall as a field.
void placeFolderOptions(int left, int top, int height);
// Shown in the folder modes, usable only while no job is going.
void showFolderOptions(bool folderMode, bool idle);
// Takes the settings into the job about to start; a threshold outside 1 to 100 is refused with
// a message, the box shows the last good one again, and the job does not start (false).
bool takeFolderOptions(HWND window);
