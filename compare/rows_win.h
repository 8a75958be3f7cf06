// The report list's rows as the interface thread sees them: kept in the program (resultRows) and
// shown through the list's owner-data style, which asks for the cells of the rows it paints.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>

#include "compare/row_store.h"

// Sent by the worker to the main window: wParam RowsEmptied when a run begins (the list and the
// store are emptied before the send returns), RowsEnded once a run's last row is written (every
// row is shown before the send returns).
constexpr UINT RowsMessage = WM_APP + 1;
constexpr WPARAM RowsEmptied = 0;
constexpr WPARAM RowsEnded = 1;

// The rows of the list; the worker appends during a run, the interface thread reads.
extern RowStore resultRows;
// Most bytes the rows may take; the program takes what the machine gives, a test may bound it.
extern size_t rowMemoryBound;

// Empties the list and the rows at once, whatever their number. Interface thread, no run going.
void emptyResultRows();
// Lets the list count the rows written since it last looked, following the newest one while the
// user has not scrolled away from the end. On each progress tick, and when a run ends.
void showNewRows(bool runEnds);
// RowsMessage; a run whose rows ran out of memory tells the user once its rows show.
void takeRowsMessage(WPARAM what);
// LVN_GETDISPINFOA: the text of the cell the list asks for.
LRESULT giveRowCell(NMLVDISPINFOA* request);
