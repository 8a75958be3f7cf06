// The engine's host in the window program. The worker queues rows in a ring of fixed slots and
// the interface thread puts them into the report list many at a time: sent across threads one
// cell at a time, rows cost a thread switch per cell, and a list that redraws for each row
// costs milliseconds more.
#include "compare/rows_win.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/window_state_win.h"
#include "compare/host.h"

namespace {

constexpr uint32_t QueueRows = 1024; // slots of the ring; a full ring is handed over at once
constexpr DWORD HandOverEvery = 50;  // milliseconds a row may wait before the worker hands over
constexpr DWORD ShowRowsEvery = 200; // milliseconds between two paintings of a growing list

struct QueuedRow {
    uint32_t index;
    RowView view;
    bool hasCell[3]; // a missing cell stays empty
    char cells[3][TextSize];
};

// The ring: the worker fills slot (queued % QueueRows) and then counts it in `queued`; the
// interface thread takes slots up to `queued` and then counts them in `shown`. Both counts only
// grow (wrapping), so each side reads the other's count and never writes it.
QueuedRow queue[QueueRows];
std::atomic<uint32_t> queued;
std::atomic<uint32_t> shown;
DWORD handedOverAt; // the worker's: when it last handed the queue over

// The interface thread's: whether the list's redraw is held, the latest row inserted that asked
// to be scrolled into view (-1 for none), and when the list last showed its rows.
bool redrawHeld;
int scrollTo = -1;
DWORD rowsShownAt;

void handOver(bool runEnds = false) {
    SendMessageA(win.mainWindow, RowsQueuedMessage, runEnds, 0);
    handedOverAt = GetTickCount();
}

void setCell(int index, int column, const char* text) {
    win.rowRecord.mask = column == 0 ? LVIF_TEXT | LVIF_PARAM : LVIF_TEXT;
    win.rowRecord.iItem = index;
    win.rowRecord.iSubItem = column;
    win.rowRecord.pszText = const_cast<char*>(text);
    UINT message = column == 0 ? LVM_INSERTITEMA : LVM_SETITEMA;
    SendMessageA(win.resultList, message, 0, reinterpret_cast<LPARAM>(&win.rowRecord));
}

void insertRow(const QueuedRow& row) {
    win.rowRecord = {};
    setCell(int(row.index), 0, row.hasCell[0] ? row.cells[0] : "");
    for (int column = 1; column < 3; ++column)
        if (row.hasCell[column]) setCell(int(row.index), column, row.cells[column]);
}

// Turns the list's redraw back on, scrolls the latest row that asked for it into view and
// paints the list now. Costly under Wine (tens of milliseconds), so done at most every
// ShowRowsEvery while rows keep coming, and at a run's end.
void showRows() {
    SendMessageA(win.resultList, WM_SETREDRAW, TRUE, 0);
    redrawHeld = false;
    // A list that does not redraw does not scroll all the way either: redraw first.
    if (scrollTo >= 0) SendMessageA(win.resultList, LVM_ENSUREVISIBLE, scrollTo, FALSE);
    scrollTo = -1;
    RedrawWindow(win.resultList, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    rowsShownAt = GetTickCount();
}

} // namespace

void insertQueuedRows(bool runEnds) {
    uint32_t first = shown.load(std::memory_order_relaxed);
    uint32_t end = queued.load(std::memory_order_acquire);
    if (first != end && !redrawHeld) {
        SendMessageA(win.resultList, WM_SETREDRAW, FALSE, 0);
        redrawHeld = true;
    }
    for (uint32_t next = first; next != end; ++next) {
        const QueuedRow& row = queue[next % QueueRows];
        insertRow(row);
        if (row.view == RowScrolledTo) scrollTo = int(row.index);
    }
    shown.store(end, std::memory_order_release);
    if (redrawHeld && (runEnds || GetTickCount() - rowsShownAt >= ShowRowsEvery)) showRows();
}

void clearRows() {
    SendMessageA(win.resultList, LVM_DELETEALLITEMS, 0, 0);
    handedOverAt = GetTickCount();
}

void writeRow(uint32_t index, const char* first, const char* second, const char* third,
              RowView view) {
    if (queued.load(std::memory_order_relaxed) - shown.load(std::memory_order_acquire) == QueueRows)
        handOver();
    QueuedRow& row = queue[queued.load(std::memory_order_relaxed) % QueueRows];
    const char* cells[3] = {first, second, third};
    row.index = index;
    row.view = view;
    for (int column = 0; column < 3; ++column) {
        row.hasCell[column] = cells[column] != nullptr;
        if (!cells[column]) continue;
        size_t length = std::min<size_t>(std::strlen(cells[column]), TextSize - 1);
        std::memcpy(row.cells[column], cells[column], length);
        row.cells[column][length] = '\0';
    }
    queued.fetch_add(1, std::memory_order_release);
    if (GetTickCount() - handedOverAt >= HandOverEvery) handOver();
}

void finishRows() {
    handOver(true);
}

void reportNotEnoughMemory() {
    MessageBoxA(nullptr, "Not enough memory", "Pairmark.exe", MB_OK);
}
