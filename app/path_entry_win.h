// The ways a path reaches the fields besides typing: the open-file dialog, the folder browser
// and dropped files.
#pragma once

#include <windows.h>
#include <shellapi.h>

// The open-file dialog under `title`, starting at the file `path` names (or in its folder); for
// a path that names no file or folder, in the folder of `neighbour` (a path or null), else in the
// folder last chosen from, else in Documents, with an empty name. 1 when the user picked a file,
// its full path then in `path` (a text of TextSize bytes).
int chooseFile(HWND owner, char* path, const char* filter, const char* title,
               const char* neighbour = nullptr);
// The folder browser, titled "Choose a folder", starting at the folder `path` names (or lies
// in): 1 when the user picked a folder, its path then in `path`; 0, `path` untouched, when
// cancelled.
int chooseFolder(HWND owner, char* path);
// WM_DROPFILES.
void takeDroppedPath(HWND window, HDROP drop);
// In the folder modes a file named in field A stands for its folder: the field then names the
// folder.
void takeFolderOfFile(HWND window);
