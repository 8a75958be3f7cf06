// The byte view: a window of its own, owned by the main window, that shows the two files of a
// comparison side by side from a chosen offset, reading only what it shows.
#pragma once

#include <windows.h>

#include <cstdint>

#include "bytes/byte_view.h"

// The view's window class, so that tests and the main window can find the open views.
constexpr char ByteViewClass[] = "PairmarkBytes";

// What a view opens on: the compared files, what they looked like when compared, the offset to
// show at the top (with a few lines above it), and the density of the window it opens beside.
struct ByteViewRequest {
    const char* pathA;
    const char* pathB;
    FileStamp comparedA;
    FileStamp comparedB;
    uint64_t offset;
    uint32_t dpi;
};

// Opens a view beside `owner`; closing the owner closes it. When a file cannot be opened the user
// is told and no view opens (null).
HWND openByteView(HWND owner, const ByteViewRequest& request);

// What a view shows, for tests and other readers that cannot see its pixels: a message of the
// view's own that fills the record in lParam.
constexpr UINT ByteViewLineMessage = WM_APP + 40; // wParam: a line shown; TRUE when it is shown
constexpr UINT ByteViewLookMessage = WM_APP + 41;
struct ByteViewLine {
    char text[LineTextSize]; // as lineText makes it
    uint32_t marks;          // as lineMarks gives them
};
struct ByteViewLook {
    uint64_t top;   // offset of the first line shown
    uint64_t caret; // the byte the keys act from
    uint64_t selectionFirst;
    uint64_t selectionCount;
    bool onFileB;          // the caret is on File B's side
    uint32_t lines;        // lines shown
    bool searching;        // a search for a run is under way
    int lineHeight;        // pixels of a line, for the view's density
    int firstLineY;        // client row where the first line begins
    char notice[TextSize]; // what the view tells the user above the lines, or ""
    char change[TextSize]; // what it says of changes to the files, or "", as changeText gives
    char place[64];        // "Difference 2 of 5" once the comparison's runs are known, or ""
    int cellWidth;         // pixels of a character cell
};
// A line's cells as the view draws them (wParam: a line shown; TRUE when it is shown): each
// character in one cell from client x[cell] on, to x[cell + 1]; the line's top at y.
constexpr UINT ByteViewCellsMessage = WM_APP + 42;
struct ByteViewCells {
    uint32_t count; // cells of the line
    Cell cells[LineCells];
    int x[LineCells + 1];
    int y;
};
// The background of a marked byte: amber, light behind black bold text, so that the mark reads
// by its lightness too, whatever colours one tells apart.
constexpr COLORREF MarkedByteBack = RGB(255, 200, 60);
