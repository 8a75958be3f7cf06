// The engine's host in the window program. The worker appends rows to the store without waiting
// for the interface thread; the list, in owner-data style, only counts them and asks for the
// cells it paints. Emptying is instant and a row costs what it holds, not a list item's
// kilobyte.
#include "results/rows_win.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/text.h"

HWND resultList;
RowStore resultRows;
size_t rowMemoryBound = SIZE_MAX;
RunInputs runInputs;
uint32_t rowsMode;
const RunControl* listedRun;
RowOrder shownOrder = FileOrder;
bool shownReversed;

namespace {

// The interface thread's: whether the list shows its newest row, as the user left it. It starts
// so, stops when the user scrolls the end out of view, and resumes when the end is back in view.
bool following = true;
uint32_t* order;      // the places of the rows as shown; null while they show as listed
uint32_t orderLength; // rows that `order` covers

// A run of selected rows, first to last.
struct Span {
    int first, last;
};

// The view a drill-down left (keepShownView). Its store lives apart so that keeping and showing
// again exchange blocks, never rows.
RowStore keptRows;
struct KeptView {
    uint32_t mode; // NoKeptView while nothing is kept
    RunInputs inputs;
    uint32_t* order;
    uint32_t orderLength;
    RowOrder shownOrder;
    bool shownReversed;
    Span* selected; // malloc'd; null when the memory could not be had (the selection is lost)
    uint32_t spans;
    int focused; // -1: none
    int top;     // the row at the top of the view
} kept = {NoKeptView, {}, nullptr, 0, FileOrder, false, nullptr, 0, -1, 0};

void handOver(WPARAM what, const RunRequest* request = nullptr) {
    SendMessageA(GetParent(resultList), RowsMessage, what, reinterpret_cast<LPARAM>(request));
}

void showNotEnoughMemory() {
    MessageBoxA(GetParent(resultList), NotEnoughMemory, "Pairmark.exe", MB_OK | MB_ICONERROR);
}

// Whether the latest of the `listed` rows shows now; a list with no room for a row (a minimised
// window) keeps what it was doing.
bool followsEnd(int listed) {
    if (listed == 0) return following = true;
    int perPage = int(SendMessageA(resultList, LVM_GETCOUNTPERPAGE, 0, 0));
    if (perPage <= 0) return following;
    int top = int(SendMessageA(resultList, LVM_GETTOPINDEX, 0, 0));
    return following = top + perPage >= listed;
}

int nextSelectedRow(int after) {
    return int(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(after), LVNI_SELECTED));
}

// The selection as spans of rows, so that a list whose every row is selected takes one.
void keepSelection() {
    uint32_t room = 0;
    for (int row = nextSelectedRow(-1); row >= 0; row = nextSelectedRow(row)) {
        if (kept.spans && kept.selected[kept.spans - 1].last == row - 1) {
            kept.selected[kept.spans - 1].last = row;
            continue;
        }
        if (kept.spans == room) {
            room = room ? room * 2 : 16;
            auto* grown = static_cast<Span*>(std::realloc(kept.selected, room * sizeof(Span)));
            if (!grown) return;
            kept.selected = grown;
        }
        kept.selected[kept.spans++] = {row, row};
    }
}

void setRowState(int row, UINT state, UINT mask) {
    LVITEMA item = {};
    item.state = state;
    item.stateMask = mask;
    SendMessageA(resultList, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

void showKeptSelection(int rows) {
    for (uint32_t span = 0; span < kept.spans; ++span) {
        const Span& at = kept.selected[span];
        if (at.first == 0 && at.last == rows - 1) {
            setRowState(-1, LVIS_SELECTED, LVIS_SELECTED);
            break;
        }
        for (int row = at.first; row <= at.last && row < rows; ++row)
            setRowState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    if (kept.focused >= 0 && kept.focused < rows)
        setRowState(kept.focused, LVIS_FOCUSED, LVIS_FOCUSED);
}

// The kept top row at the top again: the view goes to the end first, so that bringing the top
// row into view scrolls it to the view's first line.
void showKeptScrollPlace(int rows) {
    if (rows == 0) return;
    SendMessageA(resultList, LVM_ENSUREVISIBLE, rows - 1, FALSE);
    SendMessageA(resultList, LVM_ENSUREVISIBLE, kept.top < rows ? kept.top : rows - 1, FALSE);
}

void forgetKeptSelection() {
    std::free(kept.selected);
    kept.selected = nullptr;
    kept.spans = 0;
    kept.focused = -1;
}

void exchangeWithKept() {
    swapStores(resultRows, keptRows);
    std::swap(order, kept.order);
    std::swap(orderLength, kept.orderLength);
    std::swap(shownOrder, kept.shownOrder);
    std::swap(shownReversed, kept.shownReversed);
}

} // namespace

void keepShownView() {
    dropKeptView();
    keepSelection();
    kept.focused = int(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    kept.top = int(SendMessageA(resultList, LVM_GETTOPINDEX, 0, 0));
    kept.mode = rowsMode;
    kept.inputs = runInputs;
    exchangeWithKept();
    SendMessageA(resultList, LVM_SETITEMCOUNT, 0, 0);
}

uint32_t keptViewMode() {
    return kept.mode;
}

void showKeptView() {
    if (kept.mode == NoKeptView) return;
    emptyResultRows(kept.mode);
    exchangeWithKept();
    runInputs = kept.inputs;
    int rows = int(shownRows(resultRows));
    SendMessageA(resultList, LVM_SETITEMCOUNT, rows, 0);
    if (shownOrder != FileOrder) showOrderOf(shownOrder, shownReversed);
    showKeptSelection(rows);
    showKeptScrollPlace(rows);
    dropKeptView();
}

void dropKeptView() {
    emptyStore(keptRows, TextRows, 0);
    std::free(kept.order);
    kept.order = nullptr;
    kept.orderLength = 0;
    kept.shownOrder = FileOrder;
    kept.shownReversed = false;
    kept.mode = NoKeptView;
    forgetKeptSelection();
}

void emptyResultRows(uint32_t mode) {
    SendMessageA(resultList, LVM_SETITEMCOUNT, 0, 0);
    std::free(order);
    order = nullptr;
    orderLength = 0;
    if (shownOrder != FileOrder) showOrderArrows(-1, false);
    shownOrder = FileOrder;
    shownReversed = false;
    rowsMode = mode;
    emptyStore(resultRows, mode == FileMode ? RunRows : TextRows, rowMemoryBound);
    following = true;
}

void showNewRows(bool runEnds) {
    if (runEnds) resultRows.heldShown = true;
    int listed = int(SendMessageA(resultList, LVM_GETITEMCOUNT, 0, 0));
    int rows = int(shownRows(resultRows));
    if (rows == listed && !runEnds) return;
    bool follow = followsEnd(listed);
    // Only the new rows are painted, and the list stays where the user put it.
    SendMessageA(resultList, LVM_SETITEMCOUNT, rows, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    // The whole row, so that the closing row never hides under the horizontal scroll bar.
    if (follow && rows > 0) SendMessageA(resultList, LVM_ENSUREVISIBLE, rows - 1, FALSE);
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
    InvalidateRect(resultList, nullptr, TRUE);
    return true;
}

void showOrderArrows(int orderedColumn, bool up) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(resultList, LVM_GETHEADER, 0, 0));
    for (int column = 0; column < TwinColumns; ++column) {
        HDITEMA item = {};
        item.mask = HDI_FORMAT;
        SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == orderedColumn) item.fmt |= up ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageA(header, HDM_SETITEMA, column, reinterpret_cast<LPARAM>(&item));
    }
}

void showOrderOf(RowOrder by, bool reversed) {
    bool highestFirst = by == ByPercent || by == ByLength || by == BySize;
    // File mode's length order stands on the Length column.
    int column = by == FileOrder ? -1 : by == ByLength ? 1 : int(by);
    showOrderArrows(column, highestFirst == reversed);
}

uint32_t storedRowAt(uint32_t shown) {
    return order && shown < orderLength ? order[shown] : shown;
}

void takeRowsMessage(WPARAM what, LPARAM request) {
    if (what == RowsEmptied) {
        // The worker waits in the send: the request is that of the run that begins.
        const RunRequest& begun = *reinterpret_cast<const RunRequest*>(request);
        runInputs.mode = begun.mode;
        copyText(begun.pathA, runInputs.pathA);
        copyText(begun.pathB, runInputs.pathB);
        bool files = begun.mode == FileMode;
        runInputs.stampA = files ? stampOfPath(runInputs.pathA) : FileStamp{};
        runInputs.stampB = files ? stampOfPath(runInputs.pathB) : FileStamp{};
        return emptyResultRows(begun.mode);
    }
    // Owned by the main window, so that it stays above it; the run ends when it is answered.
    if (what == RowsNoMemory) return showNotEnoughMemory();
    showNewRows(true);
    if (resultRows.full) showNotEnoughMemory();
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

void listClearRows(const RunRequest& request) {
    handOver(RowsEmptied, &request);
}

// A row the store refused stops the run (the engine does that), the rows found stay, and the
// run's end tells the user.
bool listWriteRow(uint32_t, const char* first, const char* second, const char* third) {
    return storeTextRow(resultRows, first, second, third);
}

bool listWriteRunRow(uint32_t, const RunRow& row) {
    return storeRunRow(resultRows, row);
}

bool listWriteTwinRow(uint32_t, const TwinRow& row) {
    return storeTwinRow(resultRows, row);
}

void listFinishRows() {
    handOver(RowsEnded);
}

void listReportNotEnoughMemory() {
    handOver(RowsNoMemory);
}
