// Field A in the folder modes names one folder or several, separated by ";": what Start takes
// from it, and how Choose and a drop add to it.
#pragma once

#include <windows.h>

// Whether field A names several folders: it holds a ";" and is not, whole, one existing path (a
// Windows name may hold a ";").
bool fieldListsFolders(HWND window);
// Start in a folder mode with several folders: each made full (a file standing for its folder),
// the field rewritten with them, and app.request's folders filled (the first also in pathA).
// False, with the user told, when they do not fit; the run does not start then.
bool takeFolderList(HWND window);
// The chosen or dropped folder added to field A when the field names existing folders, and not
// this one already; otherwise it takes the field's place.
void addFolderToField(HWND window, const char* folder);
// The folder the browser starts at: the field's last folder.
void lastListedFolder(HWND window, char* folder);
