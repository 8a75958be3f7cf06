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
#include "results/layer_win.h"
#include "results/shown_name.h"
#include "ui/message_box_win.h"

HWND resultList;
const JobControl* listedJob;

namespace {

// The shown view and the one a drill-down keeps: keeping and showing again exchange which record
// is which, never a field or a row.
ListView views[2];

} // namespace

ListView* shownView = &views[0];

namespace {

ListView* keptView; // the other record while it holds a view; null while nothing is kept

void handOver(WPARAM what, const JobRequest* request = nullptr) {
    SendMessageA(GetParent(resultList), RowsMessage, what, reinterpret_cast<LPARAM>(request));
}

void showNotEnoughMemory() {
    MessageBoxA(GetParent(resultList), NotEnoughMemory, MessageBoxTitle, MB_OK | MB_ICONERROR);
}

// Whether the latest of the `listed` rows shows now; a list with no room for a row (a minimised
// window) keeps what it was doing.
bool followsEnd(int listed) {
    bool& following = shownView->place.following;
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
void keepSelection(ViewPlace& place) {
    uint32_t room = 0;
    for (int row = nextSelectedRow(-1); row >= 0; row = nextSelectedRow(row)) {
        if (place.spans && place.selected[place.spans - 1].last == row - 1) {
            place.selected[place.spans - 1].last = row;
            continue;
        }
        if (place.spans == room) {
            room = room ? room * 2 : 16;
            auto* grown =
                static_cast<RowSpan*>(std::realloc(place.selected, room * sizeof(RowSpan)));
            if (!grown) return;
            place.selected = grown;
        }
        place.selected[place.spans++] = {row, row};
    }
}

void setRowState(int row, UINT state, UINT mask) {
    LVITEMA item = {};
    item.state = state;
    item.stateMask = mask;
    SendMessageA(resultList, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

void showSelection(const ViewPlace& place, int rows) {
    for (uint32_t span = 0; span < place.spans; ++span) {
        const RowSpan& at = place.selected[span];
        if (at.first == 0 && at.last == rows - 1) {
            setRowState(-1, LVIS_SELECTED, LVIS_SELECTED);
            break;
        }
        for (int row = at.first; row <= at.last && row < rows; ++row)
            setRowState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    if (place.focused >= 0 && place.focused < rows)
        setRowState(place.focused, LVIS_FOCUSED, LVIS_FOCUSED);
}

// The kept top row at the top again: the view goes to the end first, so that bringing the top
// row into view scrolls it to the view's first line.
void showScrollPlace(const ViewPlace& place, int rows) {
    if (rows == 0) return;
    SendMessageA(resultList, LVM_ENSUREVISIBLE, rows - 1, FALSE);
    SendMessageA(resultList, LVM_ENSUREVISIBLE, place.top < rows ? place.top : rows - 1, FALSE);
}

// Once the list holds the selection and the scroll place again, the view's own go.
void forgetSelection(ViewPlace& place) {
    std::free(place.selected);
    place.selected = nullptr;
    place.spans = 0;
    place.focused = -1;
    place.top = 0;
}

// Gives back what the view holds of its rows and the user's place in them, leaving it empty for
// rows of `shape`; its inputs stay.
void emptyView(ListView& view, RowShape shape, size_t bound) {
    emptyStore(view.rows, shape, bound);
    std::free(view.place.order);
    std::free(view.place.selected);
    std::free(view.place.marked);
    view.place = {};
}

// The list shows no rows and no order's arrow.
void emptyList() {
    SendMessageA(resultList, LVM_SETITEMCOUNT, 0, 0);
    if (shownView->place.orderBy != FileOrder) showOrderArrows(-1, false);
}

} // namespace

void keepShownView() {
    dropKeptView();
    ViewPlace& left = shownView->place;
    keepSelection(left);
    left.focused = int(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    left.top = int(SendMessageA(resultList, LVM_GETTOPINDEX, 0, 0));
    keptView = shownView;
    shownView = keptView == &views[0] ? &views[1] : &views[0];
    emptyView(*shownView, TextRows, 0); // until the drill-down's job empties it for its own rows
    shownView->inputs = keptView->inputs;
    SendMessageA(resultList, LVM_SETITEMCOUNT, 0, 0);
}

uint32_t keptViewMode() {
    return keptView ? keptView->inputs.mode : NoKeptView;
}

void showKeptView() {
    if (!keptView) return;
    emptyList();
    std::swap(shownView, keptView);
    dropKeptView(); // the rows shown until now
    int rows = int(shownRows(shownView->rows));
    SendMessageA(resultList, LVM_SETITEMCOUNT, rows, 0);
    ViewPlace& back = shownView->place;
    if (back.orderBy != FileOrder) showOrderOf(back.orderBy, back.reversed);
    showSelection(back, rows);
    showScrollPlace(back, rows);
    forgetSelection(back);
}

void dropKeptView() {
    if (keptView) emptyView(*keptView, TextRows, 0);
    keptView = nullptr;
}

void emptyResultRows(uint32_t mode) {
    emptyList();
    emptyView(*shownView, mode == FileMode ? RunRows : TextRows, resultsLayer.rowMemoryBound);
}

void showNewRows(bool jobEnds) {
    if (jobEnds) shownView->rows.heldShown = true;
    int listed = int(SendMessageA(resultList, LVM_GETITEMCOUNT, 0, 0));
    int rows = int(shownRows(shownView->rows));
    if (rows == listed && !jobEnds) return;
    bool follow = followsEnd(listed);
    // Only the new rows are painted, and the list stays where the user put it.
    SendMessageA(resultList, LVM_SETITEMCOUNT, rows, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    // The whole row, so that the closing row never hides under the horizontal scroll bar.
    if (follow && rows > 0) SendMessageA(resultList, LVM_ENSUREVISIBLE, rows - 1, FALSE);
}

bool orderShownRows(RowOrder by, bool reversed) {
    uint32_t rows = shownRows(shownView->rows);
    auto* newOrder =
        static_cast<uint32_t*>(std::malloc(size_t(rows ? rows : 1) * sizeof(uint32_t)));
    if (!newOrder) return false;
    orderRows(shownView->rows, by, reversed, newOrder, rows);
    ViewPlace& place = shownView->place;
    std::free(place.order);
    place.order = newOrder;
    place.orderLength = rows;
    place.orderBy = by;
    place.reversed = reversed;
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
    const ViewPlace& place = shownView->place;
    return place.order && shown < place.orderLength ? place.order[shown] : shown;
}

void takeRowsMessage(WPARAM what, LPARAM request) {
    if (what == RowsEmptied) {
        // The worker waits in the send: the request is that of the job that begins.
        const JobRequest& begun = *reinterpret_cast<const JobRequest*>(request);
        JobInputs& inputs = shownView->inputs;
        inputs.mode = begun.mode;
        copyText(begun.pathA, inputs.pathA);
        copyText(begun.pathB, inputs.pathB);
        inputs.folderCount = begun.folderCount;
        std::memcpy(inputs.folders, begun.folders, sizeof inputs.folders);
        bool files = begun.mode == FileMode;
        inputs.stampA = files ? stampOfPath(inputs.pathA) : FileStamp{};
        inputs.stampB = files ? stampOfPath(inputs.pathB) : FileStamp{};
        return emptyResultRows(begun.mode);
    }
    // Owned by the main window, so that it stays above it; the job ends when it is answered.
    if (what == RowsNoMemory) return showNotEnoughMemory();
    showNewRows(true);
    if (shownView->rows.full) showNotEnoughMemory();
}

bool rowMarkable(uint32_t shown) {
    if (shown >= shownRows(shownView->rows)) return false;
    uint32_t stored = storedRowAt(shown);
    return storedTwin(shownView->rows, stored) && storedCopySet(shownView->rows, stored) != 0;
}

bool rowMarked(uint32_t shown) {
    const ViewPlace& place = shownView->place;
    uint32_t stored = shown < shownRows(shownView->rows) ? storedRowAt(shown) : UINT32_MAX;
    return stored < place.markedRoom && place.marked[stored];
}

bool markRow(uint32_t shown, bool marked) {
    if (!rowMarkable(shown)) return false;
    ViewPlace& place = shownView->place;
    uint32_t rows = shownRows(shownView->rows);
    if (place.markedRoom < rows) { // the rows are whole by now: room for all of them at once
        auto* grown = static_cast<uint8_t*>(std::realloc(place.marked, rows));
        if (!grown) return false;
        std::memset(grown + place.markedRoom, 0, rows - place.markedRoom);
        place.marked = grown;
        place.markedRoom = rows;
    }
    place.marked[storedRowAt(shown)] = marked ? 1 : 0;
    SendMessageA(resultList, LVM_REDRAWITEMS, shown, shown);
    return true;
}

void clearMarks() {
    ViewPlace& place = shownView->place;
    if (place.marked) std::memset(place.marked, 0, place.markedRoom);
    InvalidateRect(resultList, nullptr, FALSE);
}

LRESULT giveRowCell(NMLVDISPINFOA* request) {
    LVITEMA& item = request->item;
    if (item.mask & LVIF_STATE) { // the check box: image 1 unchecked, 2 checked, 0 none
        bool markable = item.iItem >= 0 && rowMarkable(uint32_t(item.iItem));
        item.stateMask |= LVIS_STATEIMAGEMASK;
        item.state = (item.state & ~LVIS_STATEIMAGEMASK) |
                     INDEXTOSTATEIMAGEMASK(!markable                         ? 0
                                           : rowMarked(uint32_t(item.iItem)) ? 2
                                                                             : 1);
    }
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return 0;
    if (item.iItem < 0 || uint32_t(item.iItem) >= shownRows(shownView->rows) || item.iSubItem < 0 ||
        item.iSubItem >= rowColumns(shownView->rows.shape)) {
        item.pszText[0] = '\0';
        return 0;
    }
    static char text[TextSize], shown[TextSize]; // the interface thread's alone
    uint32_t row = storedRowAt(uint32_t(item.iItem));
    rowCell(shownView->rows, row, item.iSubItem, text);
    const JobInputs& inputs = shownView->inputs;
    const char* cell = text;
    if (inputs.folderCount > 1 && item.iSubItem <= FileBColumn &&
        storedTwin(shownView->rows, row)) {
        shownFileName(text, inputs.folders, inputs.folderCount, shown);
        cell = shown;
    }
    size_t length = std::min<size_t>(std::strlen(cell), size_t(item.cchTextMax) - 1);
    std::memcpy(item.pszText, cell, length);
    item.pszText[length] = '\0';
    return 0;
}

LRESULT giveRowTip(NMLVGETINFOTIPA* request) {
    if (!request->pszText || request->cchTextMax <= 0) return 0;
    uint32_t shownCount = shownRows(shownView->rows);
    if (request->iItem < 0 || uint32_t(request->iItem) >= shownCount) return 0;
    uint32_t row = storedRowAt(uint32_t(request->iItem));
    if (!storedTwin(shownView->rows, row)) return 0;
    static char tip[TextSize], path[TextSize];
    copyText("File A: ", tip);
    rowCell(shownView->rows, row, FileAColumn, path);
    appendText(appendText(tip, path), "\r\nFile B: ");
    rowCell(shownView->rows, row, FileBColumn, path);
    if (uint64_t(textLength(tip)) + textLength(path) < TextSize) appendText(tip, path);
    // The tip's room is the list's, usually 1,024 bytes: the start of a long path shows.
    copyLeft(tip, request->pszText,
             std::min<uint32_t>(textLength(tip), uint32_t(request->cchTextMax) - 1));
    return 0;
}

void listClearRows(const JobRequest& request) {
    handOver(RowsEmptied, &request);
}

// A row the store refused stops the job (the engine does that), the rows found stay, and the
// job's end tells the user.
bool listWriteRow(uint32_t, const char* first, const char* second, const char* third) {
    return storeTextRow(shownView->rows, first, second, third);
}

bool listWriteRunRow(uint32_t, const RunRow& row) {
    return storeRunRow(shownView->rows, row);
}

bool listWriteTwinRow(uint32_t, const TwinRow& row) {
    return storeTwinRow(shownView->rows, row);
}

void listFinishRows() {
    handOver(RowsEnded);
}

void listReportNotEnoughMemory() {
    handOver(RowsNoMemory);
}
