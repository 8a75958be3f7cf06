// The engine's host in the window program. The worker appends rows to the store without waiting
// for the interface thread; the list, in owner-data style, only counts them and asks for the
// cells it paints. Emptying is instant and a row costs what it holds, not a list item's
// kilobyte.
#include "results/rows_win.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/state.h"
#include "app/window_state_win.h"
#include "compare/host.h"
#include "results/list_commands_win.h"
#include "base/text.h"

RowStore resultRows;
size_t rowMemoryBound = SIZE_MAX;
RunInputs runInputs;
RowOrder shownOrder = FileOrder;
bool shownReversed;

namespace {

// The interface thread's: whether the list shows its newest row, as the user left it. It starts
// so, stops when the user scrolls the end out of view, and resumes when the end is back in view.
bool following = true;
uint32_t* order;      // the places of the rows as shown; null while they show as listed
uint32_t orderLength; // rows that `order` covers

void handOver(WPARAM what) {
    SendMessageA(win.mainWindow, RowsMessage, what, 0);
}

// Whether the latest of the `listed` rows shows now; a list with no room for a row (a minimised
// window) keeps what it was doing.
bool followsEnd(int listed) {
    if (listed == 0) return following = true;
    int perPage = int(SendMessageA(win.resultList, LVM_GETCOUNTPERPAGE, 0, 0));
    if (perPage <= 0) return following;
    int top = int(SendMessageA(win.resultList, LVM_GETTOPINDEX, 0, 0));
    return following = top + perPage >= listed;
}

// A row the store refused ends the run as any lack of memory does: the run stops, the rows
// found stay, and finishRows tells the user.
void stopForMemory() {
    app.abortRequested = 1;
    uint32_t expected = Running;
    app.runState.compare_exchange_strong(expected, Stopping);
}

} // namespace

void emptyResultRows() {
    SendMessageA(win.resultList, LVM_SETITEMCOUNT, 0, 0);
    std::free(order);
    order = nullptr;
    orderLength = 0;
    if (shownOrder != FileOrder) showOrderArrows(-1, false);
    shownOrder = FileOrder;
    shownReversed = false;
    emptyStore(resultRows, app.compareMode == FileMode ? RunRows : TextRows, rowMemoryBound);
    following = true;
}

void showNewRows(bool runEnds) {
    if (runEnds) resultRows.heldShown = true;
    int listed = int(SendMessageA(win.resultList, LVM_GETITEMCOUNT, 0, 0));
    int rows = int(shownRows(resultRows));
    if (rows == listed && !runEnds) return;
    bool follow = followsEnd(listed);
    // Only the new rows are painted, and the list stays where the user put it.
    SendMessageA(win.resultList, LVM_SETITEMCOUNT, rows, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    // The whole row, so that the closing row never hides under the horizontal scroll bar.
    if (follow && rows > 0) SendMessageA(win.resultList, LVM_ENSUREVISIBLE, rows - 1, FALSE);
}

bool orderShownRows(RowOrder by, bool reversed) {
    uint32_t rows = shownRows(resultRows);
    auto* newOrder =
        static_cast<uint32_t*>(std::malloc(size_t(rows ? rows : 1) * sizeof(uint32_t)));
    if (!newOrder) return false;
    orderRows(resultRows, by, reversed, newOrder, rows);
    std::free(order);
    order = newOrder;
    orderLength = rows;
    shownOrder = by;
    shownReversed = reversed;
    InvalidateRect(win.resultList, nullptr, TRUE);
    return true;
}

uint32_t storedRowAt(uint32_t shown) {
    return order && shown < orderLength ? order[shown] : shown;
}

void takeRowsMessage(WPARAM what) {
    if (what == RowsEmptied) {
        // The worker waits in the send: its paths are those of the run that begins.
        runInputs.mode = app.compareMode;
        copyText(app.pathA, runInputs.pathA);
        copyText(app.pathB, runInputs.pathB);
        return emptyResultRows();
    }
    showNewRows(true);
    // Owned by the main window, so that it stays above it; the run ends when it is answered.
    if (resultRows.full)
        MessageBoxA(win.mainWindow, "Not enough memory", "Pairmark.exe", MB_OK | MB_ICONERROR);
}

LRESULT giveRowCell(NMLVDISPINFOA* request) {
    LVITEMA& item = request->item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return 0;
    if (item.iItem < 0 || uint32_t(item.iItem) >= shownRows(resultRows) || item.iSubItem < 0 ||
        item.iSubItem >= rowColumns(resultRows.shape)) {
        item.pszText[0] = '\0';
        return 0;
    }
    char text[TextSize];
    rowCell(resultRows, storedRowAt(uint32_t(item.iItem)), item.iSubItem, text);
    size_t length = std::min<size_t>(std::strlen(text), size_t(item.cchTextMax) - 1);
    std::memcpy(item.pszText, text, length);
    item.pszText[length] = '\0';
    return 0;
}

void clearRows() {
    handOver(RowsEmptied);
}

void writeRow(uint32_t, const char* first, const char* second, const char* third) {
    if (!storeTextRow(resultRows, first, second, third)) stopForMemory();
}

void writeRunRow(uint32_t, const RunRow& row) {
    if (!storeRunRow(resultRows, row)) stopForMemory();
}

void writeTwinRow(uint32_t, const TwinRow& row) {
    if (!storeTwinRow(resultRows, row)) stopForMemory();
}

void finishRows() {
    handOver(RowsEnded);
}

void reportNotEnoughMemory() {
    MessageBoxA(nullptr, "Not enough memory", "Pairmark.exe", MB_OK);
}
