// The report list's writer as the interface thread sees it: rows that the worker queued are put
// into the list here, many at a time.
#pragma once

#include <windows.h>

// Sent by the worker to the main window when its queue of rows is full, when rows have waited
// a while, and (with wParam 1) once a run's last row is written: the rows go into the list
// before the send returns.
constexpr UINT RowsQueuedMessage = WM_APP + 1;

// Puts every queued row into the report list with its redraw held; now and then, and when the
// run ends, lets the list paint again with the latest row that asked for it scrolled into view.
// The interface thread calls it for RowsQueuedMessage and on each tick of the progress timer,
// so that no row waits long for the next hand-over.
void insertQueuedRows(bool runEnds);
