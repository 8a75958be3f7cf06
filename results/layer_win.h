// The result list's seams: what tests may put in the place of the system's answers and of the
// machine's memory when the rows are kept and saved, in one table, as the file layer has its
// operations. The program never changes it; save_win.cpp holds it.
#pragma once

#include <windows.h>

#include <cstddef>

struct ResultsLayer {
    // Asks where to save (the standard save dialog); false when the user cancels. Tests put a
    // chooser of their own in its place.
    bool (*chooseSaveTarget)(HWND owner, char* path);
    // FlushFileBuffers and GetFileInformationByHandle, which tests make fail.
    BOOL(WINAPI* flushFile)(HANDLE file);
    BOOL(WINAPI* describeFile)(HANDLE file, BY_HANDLE_FILE_INFORMATION* facts);
    // Most bytes the rows may take: SIZE_MAX, what the machine gives, unless a test bounds it.
    size_t rowMemoryBound;
};

extern ResultsLayer resultsLayer;
