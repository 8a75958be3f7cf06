// The report list's rows as the interface thread sees them: kept in the program (resultRows) and
// shown through the list's owner-data style, which asks for the cells of the rows it paints.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>

#include "compare/run.h"
#include "files/file_stamp.h"
#include "results/row_store.h"

// Sent by the worker to the list's owner, the main window: wParam RowsEmptied when a run begins
// (lParam its RunRequest; the list and the store are emptied before the send returns),
// RowsEnded once a run's last row is written (every row is shown before the send returns),
// RowsNoMemory when the run's own memory was refused (the box is answered before it returns).
constexpr UINT RowsMessage = WM_APP + 1;
constexpr WPARAM RowsEmptied = 0;
constexpr WPARAM RowsEnded = 1;
constexpr WPARAM RowsNoMemory = 2;

// The result list control, made by the main window, which it reports to.
extern HWND resultList;
// The rows of the list; the worker appends during a run, the interface thread reads.
extern RowStore resultRows;
// Most bytes the rows may take; the program takes what the machine gives, a test may bound it.
extern size_t rowMemoryBound;

// What the latest run compared, kept when it emptied the list: its mode and its fields (File A
// and File B, or the folder). Save results never writes over these.
struct RunInputs {
    uint32_t mode;
    char pathA[TextSize];
    char pathB[TextSize];
    FileStamp stampA; // in FileMode, the files as the run began: the byte view tells a change
    FileStamp stampB;
};
extern RunInputs runInputs;
// The mode of the rows the list holds, set whenever it empties.
extern uint32_t rowsMode;
// The control of the runs whose rows the list shows, set once the window is made: unless it is
// Idle, rows may still come.
extern const RunControl* listedRun;

// The order the rows show in: what a header click chose, FileOrder after every emptying.
extern RowOrder shownOrder;
extern bool shownReversed;
// Shows the rows in order `by` (reversed when asked). Interface thread, no run going; false when
// the memory for the order cannot be had (the order stays as it was).
bool orderShownRows(RowOrder by, bool reversed);
// The arrow on the heading of the ordered column (-1: none): up for A to Z, or the percentage and
// the length lowest first; down for highest first.
void showOrderArrows(int orderedColumn, bool up);
// The arrow of the order `by` (reversed or not) on its column's heading, none on the others.
void showOrderOf(RowOrder by, bool reversed);
// The place in resultRows of the row the list shows at `shown`.
uint32_t storedRowAt(uint32_t shown);

// The view a drill-down steps away from, kept whole so that Back shows it again as the user left
// it: the rows, their order, the selection, the focused row, the scroll place and the run's
// inputs. Interface thread, no run going.
// Moves the shown rows into the keep (dropping what it held) and leaves the list empty.
void keepShownView();
// The mode of the kept view's run, or NoKeptView.
constexpr uint32_t NoKeptView = 0xFFFFFFFF;
uint32_t keptViewMode();
// Shows the kept view again in place of the shown rows, once the list has the kept mode's
// columns; the keep is then empty.
void showKeptView();
// Empties the keep: a new search of the kept mode replaces what it held.
void dropKeptView();

// Empties the list and the rows at once, whatever their number, for rows of `mode`. Interface
// thread, no run going.
void emptyResultRows(uint32_t mode);
// Lets the list count the rows written since it last looked, following the newest one while the
// user has not scrolled away from the end. On each progress tick, and when a run ends.
void showNewRows(bool runEnds);
// RowsMessage; a run whose rows ran out of memory tells the user once its rows show.
void takeRowsMessage(WPARAM what, LPARAM request);
// LVN_GETDISPINFOA: the text of the cell the list asks for.
LRESULT giveRowCell(NMLVDISPINFOA* request);

// The window's host of a run's rows, one function for each of RunHost's (on the worker's thread).
void listClearRows(const RunRequest& request);
bool listWriteRow(uint32_t index, const char* first, const char* second, const char* third);
bool listWriteRunRow(uint32_t index, const RunRow& row);
bool listWriteTwinRow(uint32_t index, const TwinRow& row);
void listReportNotEnoughMemory();
void listFinishRows();
