// The Win32 half of the program-wide state: handles, loaded resources, the records that platform
// calls fill in, and the flags only the interface thread touches. One instance, `win`.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstdint>

#include "base/limits.h"

// Control ids, the timer and the system-menu command.
constexpr int PathAId = 1002;         // edit field A: File A, or the folder in the folder modes
constexpr int PathBId = 1013;         // edit field B: File B, shown in FileMode only
constexpr UINT_PTR ProgressTimer = 1; // repaints the progress strip every 100 ms during a job
constexpr UINT OnTopCommand = 5000;   // the system-menu item "On Top Toggle"

struct WindowState {
    HINSTANCE instance;
    HWND mainWindow;
    HWND pathFieldA;
    HWND pathFieldB;
    HWND subfoldersBox; // the folder modes' "Include sub-folders"
    HWND thresholdLabel;
    HWND thresholdField;
    HWND optionsButton; // the folder modes' "Options": the reference and what it lists
    // The Options menu's settings: the first folder of field A is the reference; its pairs are
    // listed too; only the files with no twin in it are listed.
    bool referenceFirst;
    bool withinReference;
    bool uniqueOnly;
    HWND searchFigures; // the folder search's figures, beside Start once it is over
    uint32_t threshold; // the folder modes' threshold, the box's last good value
    HICON largeIcon;
    HICON smallIcon;
    WNDCLASSEXA windowClass; // holds the background brush made at start-up
    MSG loopMessage;

    HBITMAP backgroundBitmap;
    HFONT fieldFont; // the path fields' font for the window's density

    uint32_t onTop;        // the main window is topmost
    HWND focusKept;        // the child that had the focus when the window was deactivated
    HACCEL keys;           // the window's keys, translated by the message loop
    uint64_t jobStartedAt; // GetTickCount64 when the job in hand began: its rate and time left
    uint32_t nextDropToB;  // in FileMode the next dropped file goes to field B

    // Each mode keeps its own path in field A: what it held when the user last left File mode,
    // and when the user last left the folder modes. Field B is File mode's alone.
    char fileModePathA[TextSize];
    char folderModePath[TextSize];

    uint32_t dpi;         // the window's pixel density; 0 until it is known, taken as 96
    uint32_t clientWidth; // client size at the latest resize
    uint32_t clientHeight;

    OPENFILENAMEA openFileRecord;
    char lastChosenFolder[TextSize]; // the folder of the file the open-file dialog last gave
    LVCOLUMNA columnRecord;

    char programFolder[TextSize]; // the executable's folder, ending in a backslash
    char dataFolder[TextSize];    // the folder for the user's data, ending in a backslash
};

extern WindowState win;

// Sizes given at 96 dpi, at the main window's density (win.dpi).
int scaled(int pixels);
