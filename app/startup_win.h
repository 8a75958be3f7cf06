// Start-up: the program and data folders, the resources, the window class and the main window.
#pragma once

// Start-up: folders, icons, bitmaps, the window class and the shown main window.
void startUp();
// Fills programFolder and dataFolder (and makes the per-user data folder when asked for).
void locateFolders();
