// The report list's rows as the interface thread sees them: kept in the program (the shown view's
// rows) and shown through the list's owner-data style, which asks for the cells of the rows it
// paints.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>

#include "compare/job.h"
#include "files/file_stamp.h"
#include "results/row_store.h"

// Sent by the worker to the list's owner, the main window: wParam RowsEmptied when a job begins
// (lParam its JobRequest; the list and the store are emptied before the send returns),
// RowsEnded once a job's last row is written (every row is shown before the send returns),
// RowsNoMemory when the job's own memory was refused (the box is answered before it returns).
constexpr UINT RowsMessage = WM_APP + 1;
constexpr WPARAM RowsEmptied = 0;
constexpr WPARAM RowsEnded = 1;
constexpr WPARAM RowsNoMemory = 2;

// The result list control, made by the main window, which it reports to.
extern HWND resultList;

// What a view's job compared, taken when the job emptied the list: its mode (the one Back goes
// back to) and its fields (File A and File B, or the folder).
struct JobInputs {
    uint32_t mode;
    char pathA[TextSize];
    char pathB[TextSize];
    FileStamp stampA; // in FileMode, the files as the job began: the byte view tells a change
    FileStamp stampB;
    // In the folder modes, the folders searched when there were several (JobRequest::folders),
    // by which the list names each file from the folder it came from.
    uint32_t folderCount;
    char folders[TextSize];
};

// A run of selected rows, first to last.
struct RowSpan {
    int first, last;
};

// The user's place in a view's rows, as every emptying leaves it.
struct ViewPlace {
    // The order the rows show in: what a header click chose.
    RowOrder orderBy = FileOrder;
    bool reversed = false;
    uint32_t* order = nullptr; // malloc'd: the places of the rows as shown; null: as listed
    uint32_t orderLength = 0;  // rows that `order` covers
    // Whether the list shows its newest row, as the user left it. It starts so, stops when the
    // user scrolls the end out of view, and resumes when the end is back in view.
    bool following = true;
    // What the list control holds while the view shows, taken in when the view is kept.
    RowSpan* selected = nullptr; // malloc'd; null when the memory could not be had (none kept)
    uint32_t spans = 0;
    int focused = -1; // none
    int top = 0;      // the row at the top of the view
    // The user's marks, per stored row of a set (1 marked): the rows whose extra copies "Copy
    // paths of marked files" names, set by Ctrl+D and the rows' check boxes, and never by the
    // selection, so that no click, key or order moves them.
    uint8_t* marked = nullptr; // malloc'd, `markedRoom` rows; null while nothing was marked
    uint32_t markedRoom = 0;
};

// What the list shows, in one record: a drill-down keeps the record aside whole and Back shows
// it again as the user left it, so a field added here goes with the view by itself.
struct ListView {
    // Kept when a mode switch empties the rows, and handed on to the view a drill-down begins,
    // until a job replaces them: Save results never writes over what was compared.
    JobInputs inputs;
    RowStore rows; // their shape follows from the mode the list was emptied for
    ViewPlace place;
};
// The view the list shows. The worker appends to its rows during a job, the interface thread
// reads; it changes only while no job goes.
extern ListView* shownView;
// The control of the jobs whose rows the list shows, set once the window is made: unless it is
// Idle, rows may still come.
extern const JobControl* listedJob;

// Shows the rows in order `by` (reversed when asked). Interface thread, no job going; false when
// the memory for the order cannot be had (the order stays as it was).
bool orderShownRows(RowOrder by, bool reversed);
// The arrow on the heading of the ordered column (-1: none): up for A to Z, or the percentage and
// the length lowest first; down for highest first.
void showOrderArrows(int orderedColumn, bool up);
// The arrow of the order `by` (reversed or not) on its column's heading, none on the others.
void showOrderOf(RowOrder by, bool reversed);
// The place in the shown rows of the row the list shows at `shown`.
uint32_t storedRowAt(uint32_t shown);

// The view a drill-down steps away from is kept whole. Interface thread, no job going.
// Keeps the shown view, with the list's selection and scroll place, in place of what was kept,
// and leaves the list empty.
void keepShownView();
// The mode of the kept view's job, or NoKeptView.
constexpr uint32_t NoKeptView = 0xFFFFFFFF;
uint32_t keptViewMode();
// Shows the kept view again in place of the shown one, once the list has the kept mode's
// columns; the shown rows go, and nothing is kept.
void showKeptView();
// Empties the keep: a new search of the kept mode replaces what it held.
void dropKeptView();

// Empties the list and the shown rows at once, whatever their number, for rows of `mode`; the
// inputs stay. Interface thread, no job going.
void emptyResultRows(uint32_t mode);
// Lets the list count the rows written since it last looked, following the newest one while the
// user has not scrolled away from the end. On each progress tick, and when a job ends.
void showNewRows(bool jobEnds);
// RowsMessage; a job whose rows ran out of memory tells the user once its rows show.
void takeRowsMessage(WPARAM what, LPARAM request);
// LVN_GETDISPINFOA: the text of the cell the list asks for, and a row's check box: a row of a set
// of identical files has one, checked while the row is marked; no other row has any.
LRESULT giveRowCell(NMLVDISPINFOA* request);
// LVN_GETINFOTIPA: a twin row's tip, the full paths of File A and File B.
LRESULT giveRowTip(NMLVGETINFOTIPA* request);
// Whether the row shown at `shown` is marked, and whether it can be (a twin row of a set).
bool rowMarked(uint32_t shown);
bool rowMarkable(uint32_t shown);
// Marks or unmarks the row shown at `shown` and redraws it; false when it cannot be marked (no
// row of a set) or the memory for the marks cannot be had.
bool markRow(uint32_t shown, bool marked);
// Unmarks every row.
void clearMarks();

// The window's host of a job's rows, one function for each of JobHost's (on the worker's thread).
void listClearRows(const JobRequest& request);
bool listWriteRow(uint32_t index, const char* first, const char* second, const char* third);
bool listWriteRunRow(uint32_t index, const RunRow& row);
bool listWriteTwinRow(uint32_t index, const TwinRow& row);
void listReportNotEnoughMemory();
void listFinishRows();
