// The byte view's window: its state record, one message table, painting for WM_PAINT and
// WM_PRINTCLIENT alike, the keys, the mouse, the go-to field and the run search in timer steps.
#include "bytes/byte_view_win.h"

#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/text.h"
#include "results/rows_win.h"
#include "ui/clipboard_win.h"
#include "ui/dpi_win.h"
#include "ui/message_box_win.h"

namespace {

constexpr UINT_PTR SearchTimer = 1;
constexpr UINT_PTR WatchTimer = 2; // looks at the files again, for changes made while shown
constexpr UINT WatchMilliseconds = 500;
constexpr uint64_t SearchBudget = 32 << 20; // bytes of each file a timer tick may scan
constexpr uint32_t ContextLines = 3;        // lines shown above the run the view opens on
// File A, File B, where the caret is among the differences and what changed, the notice or the
// go-to field.
constexpr uint32_t HeaderLines = 4;
constexpr uint32_t PlaceLine = 2; // says what stays true, whatever the notice says
constexpr uint32_t NoticeLine = 3;
constexpr uint64_t MostCopied = 16 << 20; // the most bytes Ctrl+C puts on the clipboard
constexpr int GoToFieldId = 1;
constexpr COLORREF OffsetInk = RGB(96, 96, 96);
constexpr COLORREF NoticeInk = RGB(160, 0, 0);

// One view: its files, what it shows, where the caret and the selection are, its fonts.
struct ByteView {
    HWND window;
    HWND goToField;
    char pathA[TextSize];
    char pathB[TextSize];
    BytePair pair;
    LineLayout layout;
    uint64_t lineCount; // lines of the longer file
    uint64_t top;       // offset of the first line shown
    uint64_t caret;
    uint64_t anchor; // the selection runs from here to the caret
    bool onFileB;
    bool dragging;
    uint32_t dpi;
    HFONT font;
    HFONT boldFont;
    int cellWidth;
    int lineHeight;
    int clientWidth;
    int clientHeight;
    uint32_t leftCell;   // the first cell of the lines shown at the left edge
    FileStamp comparedA; // as the comparison saw them, so that its rows can be told to be theirs
    FileStamp comparedB;
    uint64_t* runStarts; // where the comparison's runs start, in order, once it has ended
    uint32_t runCount;
    bool runsKnown;
    bool searching;
    // Holds its two blocks only while `searching` is set.
    RunSearch search;
    char notice[TextSize];
    Screen screen; // the lines shown, read when the view moves
};

// Null before WM_NCCREATE has stored the pointer and again after onNcDestroy has cleared it.
ByteView* viewOf(HWND window) {
    return reinterpret_cast<ByteView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

uint32_t linesShown(const ByteView& view) {
    // The room is negative in a window lower than its header, and `lineHeight` is 0 until
    // makeFonts has run. The clamp turns both into one line, and its upper end keeps within what a
    // Screen can hold.
    int room = view.clientHeight - int(HeaderLines) * view.lineHeight;
    int lines = view.lineHeight > 0 ? room / view.lineHeight : 0;
    return uint32_t(std::clamp(lines, 1, int(MostLines)));
}

uint64_t lastByte(const ByteView& view) {
    uint64_t length = pairLength(view.pair);
    return length ? length - 1 : 0;
}

// The highest top offset: the last line at the bottom of the view.
uint64_t lastTop(const ByteView& view) {
    uint64_t shown = linesShown(view);
    return view.lineCount > shown ? (view.lineCount - shown) * LineBytes : 0;
}

// Where a cell of the lines begins, the view scrolled sideways by leftCell.
int cellX(const ByteView& view, uint32_t cell) {
    return view.cellWidth / 2 + (int(cell) - int(view.leftCell)) * view.cellWidth;
}

// Where the heading's texts begin: they do not scroll sideways.
int headingX(const ByteView& view) {
    return view.cellWidth / 2;
}

// Whole cells the client area shows across.
uint32_t cellsShown(const ByteView& view) {
    int cell = std::max(view.cellWidth, 1); // the fonts are made after the first WM_SIZE
    return uint32_t(std::max((view.clientWidth - cell / 2) / cell, 1));
}

uint32_t lastLeftCell(const ByteView& view) {
    uint32_t whole = view.layout.cells + 1, shown = cellsShown(view);
    return whole > shown ? whole - shown : 0;
}

// Scrolls sideways, as little as it takes, to show cells `first` to `last` (as many from `first`
// as fit).
void bringCellsIntoView(ByteView& view, uint32_t first, uint32_t last) {
    uint32_t shown = cellsShown(view);
    last = std::min(last, first + shown - 1);
    if (first < view.leftCell) view.leftCell = first;
    if (last >= view.leftCell + shown) view.leftCell = last + 1 - shown;
}

// Scrolls sideways to the caret's cells, its hexadecimal digits and its text, as little as it
// takes: the offsets stay in view as long as those fit beside them.
void followCaret(ByteView& view) {
    uint32_t side = view.onFileB ? view.layout.sideB : view.layout.sideA;
    uint32_t place = uint32_t(view.caret % LineBytes);
    bringCellsIntoView(view, side + place * 3, side + SideTextAt + place);
}

void setNotice(ByteView& view, const char* text) {
    copyText(text, view.notice);
    InvalidateRect(view.window, nullptr, FALSE);
}

// One range of the scroll bar's 32-bit positions may stand for many lines of a large pair.
uint64_t linesPerScrollStep(const ByteView& view) {
    // Keeps the positions below 2^30, so that they fit the scroll bar's int fields. Up to that
    // many lines a position is one line; with 3 * 2^30 lines it is 4.
    return view.lineCount / 0x40000000 + 1;
}

void updateScrollBar(ByteView& view) {
    uint64_t step = linesPerScrollStep(view);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = int(view.lineCount ? (view.lineCount - 1) / step : 0);
    info.nPage = UINT(std::max<uint64_t>(linesShown(view) / step, 1));
    info.nPos = int(view.top / LineBytes / step);
    SetScrollInfo(view.window, SB_VERT, &info, TRUE);
    info.nMax = int(view.layout.cells); // a cell to spare, for the half cell at each edge
    info.nPage = cellsShown(view);
    info.nPos = int(view.leftCell);
    SetScrollInfo(view.window, SB_HORZ, &info, TRUE);
}

// Reads what the view now shows and draws it again.
void showLines(ByteView& view) {
    view.top = std::min(lineStart(view.top), lastTop(view));
    view.leftCell = std::min(view.leftCell, lastLeftCell(view));
    if (!readScreen(view.pair, view.top, linesShown(view), view.screen))
        setNotice(view, "Error reading file: the bytes shown may not be the file's.");
    updateScrollBar(view);
    InvalidateRect(view.window, nullptr, FALSE);
}

// Moves the caret (and the selection's anchor, unless it is being extended), bringing it into
// view.
void moveCaret(ByteView& view, uint64_t to, bool extending) {
    view.caret = std::min(to, lastByte(view));
    if (!extending) view.anchor = view.caret;
    uint64_t shown = uint64_t(linesShown(view)) * LineBytes;
    if (view.caret < view.top) view.top = lineStart(view.caret);
    if (view.caret >= view.top + shown) view.top = lineStart(view.caret) - (shown - LineBytes);
    followCaret(view);
    showLines(view);
}

// Shows `offset` near the top, with a few lines of context above it, the caret on it.
void showOffset(ByteView& view, uint64_t offset) {
    view.caret = view.anchor = std::min(offset, lastByte(view));
    uint64_t line = lineStart(view.caret);
    view.top = line > ContextLines * LineBytes ? line - ContextLines * LineBytes : 0;
    followCaret(view);
    showLines(view);
}

// Moves the view but not the caret, which may therefore lie outside the lines shown; the next
// moveCaret brings it back into view.
void scrollLines(ByteView& view, int64_t lines) {
    uint64_t distance = uint64_t(lines < 0 ? -lines : lines) * LineBytes;
    if (lines < 0)
        view.top = view.top > distance ? view.top - distance : 0;
    else
        view.top = std::min(view.top + distance, lastTop(view));
    showLines(view);
}

void makeFonts(ByteView& view) {
    if (view.font) DeleteObject(view.font);
    if (view.boldFont) DeleteObject(view.boldFont);
    for (HFONT* font : {&view.font, &view.boldFont})
        *font =
            CreateFontA(-scaledFor(view.dpi, 13), 0, 0, 0, font == &view.font ? FW_NORMAL : FW_BOLD,
                        FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Consolas");
    HDC dc = GetDC(view.window);
    HGDIOBJ kept = SelectObject(dc, view.font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, kept);
    ReleaseDC(view.window, dc);
    view.cellWidth = std::max(int(metrics.tmAveCharWidth), 1);
    view.lineHeight = std::max(int(metrics.tmHeight + metrics.tmExternalLeading), 1);
    if (view.goToField)
        SendMessageA(view.goToField, WM_SETFONT, reinterpret_cast<WPARAM>(view.font), TRUE);
}

int lineY(const ByteView& view, uint32_t line) {
    return int(HeaderLines + line) * view.lineHeight;
}

// `count` cells from `cell` on, one character to a cell whatever width the font gives it, so
// that no column moves from line to line; with ETO_OPAQUE their background filled.
void drawCells(HDC dc, const ByteView& view, uint32_t cell, int y, const Cell* cells,
               uint32_t count, UINT options) {
    wchar_t text[LineCells];
    INT advances[LineCells];
    for (uint32_t place = 0; place < count; ++place) {
        text[place] = wchar_t(cells[place]);
        advances[place] = view.cellWidth;
    }
    RECT place = {cellX(view, cell), y, cellX(view, cell + count), y + view.lineHeight};
    ExtTextOutW(dc, place.left, y, options | ETO_CLIPPED, &place, text, count, advances);
}

bool selected(const ByteView& view, bool fileB, uint64_t offset) {
    // Both ends count: anchor 8 and caret 5 select the 4 bytes 5 to 8. A lone caret is no
    // selection, and the side without the caret shows none.
    uint64_t first = std::min(view.anchor, view.caret), last = std::max(view.anchor, view.caret);
    return fileB == view.onFileB && offset >= first && offset <= last && first != last;
}

// One byte's two cells of one side, drawn over the plain line: marked, selected or the caret.
void paintByte(HDC dc, const ByteView& view, uint32_t line, uint32_t place, bool fileB,
               bool marked) {
    uint32_t at = line * LineBytes + place;
    if (at >= (fileB ? view.screen.gotB : view.screen.gotA)) return;
    uint64_t offset = view.screen.top + at;
    bool isSelected = selected(view, fileB, offset);
    if (!marked && !isSelected) return;
    uint8_t value = (fileB ? view.screen.b : view.screen.a)[at];
    Cell hex[2] = {Cell("0123456789ABCDEF"[value >> 4]), Cell("0123456789ABCDEF"[value & 0xF])};
    Cell shown = shownCharacter(value);
    SelectObject(dc, marked ? view.boldFont : view.font);
    SetBkColor(dc, isSelected ? GetSysColor(COLOR_HIGHLIGHT) : MarkedByteBack);
    SetTextColor(dc, isSelected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
    uint32_t side = fileB ? view.layout.sideB : view.layout.sideA;
    int y = lineY(view, line);
    drawCells(dc, view, side + place * 3, y, hex, 2, ETO_OPAQUE);
    drawCells(dc, view, side + SideTextAt + place, y, &shown, 1, ETO_OPAQUE);
}

// The caret: a frame around its byte's hexadecimal cells and its text cell.
void paintCaret(HDC dc, const ByteView& view) {
    // Scrolling can leave the caret above or below the lines shown. This test must precede the
    // subtraction, which would wrap for a caret above them.
    if (view.caret < view.screen.top) return;
    uint64_t at = view.caret - view.screen.top;
    if (at >= uint64_t(view.screen.lines) * LineBytes) return;
    uint32_t line = uint32_t(at / LineBytes), place = uint32_t(at % LineBytes);
    uint32_t side = view.onFileB ? view.layout.sideB : view.layout.sideA;
    int y = lineY(view, line);
    HBRUSH ink = CreateSolidBrush(RGB(0, 0, 160));
    // The frame stands one pixel outside the two digits on the left and on the right, clear of
    // their strokes.
    RECT hexPlace = {cellX(view, side + place * 3) - 1, y, cellX(view, side + place * 3 + 2) + 1,
                     y + view.lineHeight};
    RECT textPlace = {cellX(view, side + SideTextAt + place), y,
                      cellX(view, side + SideTextAt + place + 1), y + view.lineHeight};
    FrameRect(dc, &hexPlace, ink);
    FrameRect(dc, &textPlace, ink);
    DeleteObject(ink);
}

// A line: the offsets in grey, both sides at once, then the bytes that need more than the plain
// look.
void paintLine(HDC dc, const ByteView& view, uint32_t line) {
    Cell cells[LineCells];
    lineCells(view.screen, line, view.layout, cells);
    int y = lineY(view, line);
    SelectObject(dc, view.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, OffsetInk);
    drawCells(dc, view, 0, y, cells, view.layout.sideA, 0);
    SetTextColor(dc, RGB(0, 0, 0));
    drawCells(dc, view, view.layout.sideA, y, cells + view.layout.sideA,
              view.layout.cells - view.layout.sideA, 0);
    SetBkMode(dc, OPAQUE);
    uint32_t marks = lineMarks(view.screen, line);
    for (bool fileB : {false, true})
        for (uint32_t place = 0; place < LineBytes; ++place)
            paintByte(dc, view, line, place, fileB, marks & (1u << place));
}

// The file's path and size; once it has another size than when opened, both sizes.
void describeFile(const ByteView& view, bool fileB, char* text) {
    char size[32];
    uint64_t opened = fileB ? view.pair.sizeB : view.pair.sizeA;
    const FileStamp& seen = fileB ? view.pair.seenB : view.pair.seenA;
    formatGrouped(opened, size);
    copyText(fileB ? "File B: " : "File A: ", text);
    appendText(text, fileB ? view.pathB : view.pathA);
    appendText(appendText(appendText(text, "  ("), size), " bytes");
    if (seen.known && seen.size != opened) {
        formatGrouped(seen.size, size);
        appendText(appendText(appendText(text, " when opened, "), size), " now");
    }
    appendText(text, ")");
}

// Whether the list's rows are those of a finished comparison of the view's pair as the request
// saw it: the same paths and stamps, not stopped, not failed, every row kept.
bool rowsAreThePairs(const ByteView& view) {
    const RowStore& listed = shownView->rows;
    const JobInputs& compared = shownView->inputs;
    uint32_t rows = shownRows(listed);
    if (!listedJob || listedJob->state != Idle || listed.shape != RunRows ||
        compared.mode != FileMode || listed.full || rows < 2 ||
        std::strcmp(compared.pathA, view.pathA) != 0 ||
        std::strcmp(compared.pathB, view.pathB) != 0 || !(compared.stampA == view.comparedA) ||
        !(compared.stampB == view.comparedB))
        return false;
    char closing[TextSize], outcome[TextSize];
    rowCell(listed, rows - 1, 0, closing, ExactCell);
    rowCell(listed, rows - 1, 2, outcome, ExactCell);
    return std::strcmp(closing, "End") == 0 && std::strncmp(outcome, "Files have ", 11) == 0;
}

// The comparison's runs once it has ended: each row whose Position is an offset, the bytes only
// the longer file has among them, as the search counts them.
void learnRuns(ByteView& view) {
    if (view.runsKnown || !rowsAreThePairs(view)) return;
    uint32_t rows = shownRows(shownView->rows);
    view.runStarts = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t) * rows));
    view.runsKnown = true; // told once: without the memory, the count stays untold
    if (!view.runStarts) return setNotice(view, "Not enough memory to count the differences.");
    char position[TextSize];
    for (uint32_t row = 0; row < rows; ++row) {
        rowCell(shownView->rows, row, 0, position, ExactCell);
        if (parseOffset(position, &view.runStarts[view.runCount])) ++view.runCount;
    }
    InvalidateRect(view.window, nullptr, FALSE);
}

// Which of the comparison's runs the caret is in or past, "Difference 2 of 5", once the count is
// known; else "".
void placeText(const ByteView& view, char* text) {
    text[0] = '\0';
    if (!view.runsKnown || view.runCount == 0) return;
    const uint64_t* past = std::upper_bound(view.runStarts, view.runStarts + view.runCount,
                                            view.caret); // the first run after the caret
    uint32_t number = uint32_t(past - view.runStarts);
    char digits[12], count[12];
    formatDecimal(std::max(number, 1u), digits);
    formatDecimal(view.runCount, count);
    copyText(number == 0 ? "Before difference " : "Difference ", text);
    appendText(appendText(appendText(text, digits), " of "), count);
}

void paintHeader(HDC dc, const ByteView& view) {
    SelectObject(dc, view.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    char text[TextSize + 64];
    for (bool fileB : {false, true}) {
        describeFile(view, fileB, text);
        TextOutA(dc, headingX(view), fileB ? view.lineHeight : 0, text, int(textLength(text)));
    }
    int placeY = int(PlaceLine) * view.lineHeight;
    placeText(view, text);
    SIZE extent = {};
    if (text[0]) {
        appendText(text, ". ");
        TextOutA(dc, headingX(view), placeY, text, int(textLength(text)));
        GetTextExtentPoint32A(dc, text, int(textLength(text)), &extent);
    }
    SetTextColor(dc, NoticeInk);
    changeText(view.pair, text);
    TextOutA(dc, headingX(view) + extent.cx, placeY, text, int(textLength(text)));
    int noticeY = int(NoticeLine) * view.lineHeight;
    if (IsWindowVisible(view.goToField)) {
        const char label[] = "Go to offset (decimal, or hexadecimal after 0x), Enter:";
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutA(dc, headingX(view), noticeY, label, int(sizeof label - 1));
        return;
    }
    TextOutA(dc, headingX(view), noticeY, view.notice, int(textLength(view.notice)));
}

// Whether the screen holds line `line` and the longer file has bytes there.
bool lineShown(const ByteView& view, uint64_t line) {
    return line < view.screen.lines && view.screen.top + line * LineBytes < pairLength(view.pair);
}

void paintContent(const ByteView& view, HDC dc) {
    RECT client;
    GetClientRect(view.window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ kept = SelectObject(dc, view.font);
    paintHeader(dc, view);
    for (uint32_t line = 0; line < view.screen.lines; ++line)
        if (lineShown(view, line)) paintLine(dc, view, line);
    paintCaret(dc, view);
    SelectObject(dc, kept);
}

// The byte under client point (x, y), and its side; false off the bytes.
bool byteAt(const ByteView& view, int x, int y, uint64_t* offset, bool* fileB) {
    if (y < lineY(view, 0) || x < headingX(view)) return false;
    uint32_t line = uint32_t((y - lineY(view, 0)) / view.lineHeight);
    uint32_t cell = uint32_t((x - headingX(view)) / view.cellWidth) + view.leftCell;
    for (bool side : {false, true}) {
        uint32_t start = side ? view.layout.sideB : view.layout.sideA;
        if (cell < start || cell >= start + SideTextAt + LineBytes) continue;
        uint32_t within = cell - start;
        uint32_t place = within >= SideTextAt ? within - SideTextAt : within / 3;
        if (place >= LineBytes) return false; // the gap between hexadecimal and text
        *offset = std::min(view.top + uint64_t(line) * LineBytes + place, lastByte(view));
        *fileB = side;
        return true;
    }
    return false;
}

void stopSearch(ByteView& view) {
    // Does nothing without a running search, so callers need not ask first. Otherwise the timer
    // and the search's blocks go together.
    if (!view.searching) return;
    KillTimer(view.window, SearchTimer);
    endSearch(view.search);
    view.searching = false;
}

void finishSearch(ByteView& view) {
    RunSearch done = view.search;
    stopSearch(view);
    if (done.failed)
        return setNotice(view, view.pair.alteredA || view.pair.alteredB
                                   ? "A file changed while shown: the search stopped."
                                   : "Error reading file: the search stopped.");
    if (!done.found)
        return setNotice(view, done.forward ? "No run of differing bytes after this one."
                                            : "No run of differing bytes before this one.");
    setNotice(view, "");
    showOffset(view, done.result);
}

void searchStep(ByteView& view) {
    // A timer message already in the queue can still arrive after KillTimer, hence the test of
    // `searching`.
    if (view.searching && stepSearch(view.search, view.pair, SearchBudget)) finishSearch(view);
}

void startSearch(ByteView& view, bool forward) {
    stopSearch(view);
    if (!beginSearch(view.search, view.pair, view.caret, forward, SearchBlock)) {
        MessageBoxA(view.window, "Not enough memory", MessageBoxTitle, MB_OK | MB_ICONERROR);
        return;
    }
    view.searching = true;
    setNotice(view, forward ? "Looking for the next run of differing bytes (Esc stops)..."
                            : "Looking for the previous run of differing bytes (Esc stops)...");
    // A timer, not posted messages, drives it: posted messages come before the keys, so Esc
    // would wait for the search it is meant to stop.
    SetTimer(view.window, SearchTimer, USER_TIMER_MINIMUM, nullptr);
    searchStep(view);
}

void copySelection(ByteView& view) {
    uint64_t first = std::min(view.anchor, view.caret);
    uint64_t size = view.onFileB ? view.pair.sizeB : view.pair.sizeA;
    uint64_t last = std::min(std::max(view.anchor, view.caret), size ? size - 1 : 0);
    const char* refusal = nullptr;
    if (first >= size)
        refusal = "The file has no bytes there.";
    else if (last - first + 1 > MostCopied)
        refusal = "At most 16 MiB can be copied at a time.";
    if (refusal) {
        MessageBoxA(view.window, refusal, MessageBoxTitle, MB_OK | MB_ICONINFORMATION);
        return;
    }
    uint64_t count = last - first + 1;
    char* text = static_cast<char*>(std::malloc(hexTextRoom(count)));
    bool copied = text && bytesAsHex(view.pair, view.onFileB, first, count, text) &&
                  putOnClipboard(view.window, text, std::strlen(text));
    std::free(text);
    if (!copied)
        MessageBoxA(view.window, "The bytes could not be copied.", MessageBoxTitle,
                    MB_OK | MB_ICONERROR);
}

void layoutGoToField(ByteView& view) {
    const int labelCells = 58;
    MoveWindow(view.goToField, headingX(view) + labelCells * view.cellWidth,
               int(NoticeLine) * view.lineHeight, view.cellWidth * 24, view.lineHeight, TRUE);
}

void showGoToField(ByteView& view) {
    layoutGoToField(view);
    SetWindowTextA(view.goToField, "");
    ShowWindow(view.goToField, SW_SHOW);
    SetFocus(view.goToField);
    InvalidateRect(view.window, nullptr, FALSE);
}

void hideGoToField(ByteView& view) {
    ShowWindow(view.goToField, SW_HIDE);
    // The view's own keys reach it only with the focus, so hiding the field has to hand the focus
    // back.
    SetFocus(view.window);
    InvalidateRect(view.window, nullptr, FALSE);
}

void goToTyped(ByteView& view) {
    char typed[64];
    GetWindowTextA(view.goToField, typed, sizeof typed);
    uint64_t offset = 0;
    // Hidden before the text is judged, because paintHeader draws the notices below only while the
    // field is not visible. The text was read out first.
    hideGoToField(view);
    if (!parseOffset(typed, &offset))
        return setNotice(view,
                         "Not an offset: type a decimal number, or 0x and hexadecimal digits.");
    // Valid offsets end one below the length of the longer file, so an empty pair refuses all of
    // them. An offset past the shorter file alone is accepted.
    if (offset >= pairLength(view.pair)) {
        char size[32], text[TextSize];
        formatGrouped(pairLength(view.pair), size);
        copyText("Past the end: the longer file has ", text);
        appendText(appendText(text, size), " bytes.");
        return setNotice(view, text);
    }
    setNotice(view, "");
    showOffset(view, offset);
}

// The go-to field's Enter and Esc, which a single-line field would otherwise only beep at.
LRESULT CALLBACK goToFieldProcedure(HWND field, UINT message, WPARAM first, LPARAM second, UINT_PTR,
                                    DWORD_PTR data) {
    // The record is handed over as the subclass data in openByteView. It outlives the field, since
    // child windows are destroyed before the parent's WM_NCDESTROY.
    ByteView& view = *reinterpret_cast<ByteView*>(data);
    bool ours = first == VK_RETURN || first == VK_ESCAPE;
    if (message == WM_KEYDOWN && ours) {
        if (first == VK_RETURN)
            goToTyped(view);
        else
            hideGoToField(view);
        return 0;
    }
    // The key press above is followed by a separate character message, which has to be swallowed
    // too.
    if (message == WM_CHAR && (first == '\r' || first == 0x1B)) return 0;
    return DefSubclassProc(field, message, first, second);
}

bool held(int key) {
    // The high bit says that the key is down as of the message being handled, not at this instant.
    return GetKeyState(key) & 0x8000;
}

// The keys that move the caret; false for any other key.
bool moveByKey(ByteView& view, WPARAM key, bool shift) {
    // The cases may leave `caret` past the end, as Right does on the last byte; moveCaret limits
    // it.
    uint64_t page = uint64_t(linesShown(view)) * LineBytes, caret = view.caret;
    switch (key) {
    case VK_LEFT: caret = caret ? caret - 1 : 0; break;
    case VK_RIGHT: caret += 1; break;
    case VK_UP: caret = caret >= LineBytes ? caret - LineBytes : caret; break;
    // Down stays put when no byte lies directly below: with the last byte at 40, a caret at 30
    // would need 46.
    case VK_DOWN: caret += caret + LineBytes <= lastByte(view) ? LineBytes : 0; break;
    case VK_PRIOR:
        caret = caret > page ? caret - page : 0;
        // The view moves by the same page as the caret, so the caret keeps its row on the screen
        // except near either end.
        view.top = view.top > page ? view.top - page : 0;
        break;
    case VK_NEXT:
        caret = std::min(caret + page, lastByte(view));
        view.top = std::min(view.top + page, lastTop(view));
        break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = lastByte(view); break;
    default: return false;
    }
    moveCaret(view, caret, shift);
    return true;
}

bool commandKey(ByteView& view, WPARAM key, bool shift, bool control) {
    if (key == VK_F7)
        startSearch(view, !shift);
    else if (key == VK_ESCAPE && view.searching) {
        stopSearch(view);
        setNotice(view, "Search stopped.");
    } else if (key == VK_ESCAPE)
        DestroyWindow(view.window); // the view is gone with it
    else if (key == VK_TAB) {
        view.onFileB = !view.onFileB;
        followCaret(view);
        showLines(view);
    } else if (control && key == 'G')
        showGoToField(view);
    else if (control && key == 'C')
        copySelection(view);
    else
        return false;
    return true;
}

LRESULT onKeyDown(ByteView& view, UINT, WPARAM key, LPARAM) {
    bool shift = held(VK_SHIFT), control = held(VK_CONTROL);
    if (!commandKey(view, key, shift, control)) moveByKey(view, key, shift);
    return 0;
}

LRESULT onSize(ByteView& view, UINT, WPARAM, LPARAM size) {
    view.clientWidth = LOWORD(size);
    view.clientHeight = HIWORD(size);
    showLines(view);
    return 0;
}

LRESULT onPaint(ByteView& view, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(view.window, &paint);
    paintContent(view, dc);
    EndPaint(view.window, &paint);
    return 0;
}

LRESULT onPrintClient(ByteView& view, UINT, WPARAM dc, LPARAM) {
    paintContent(view, reinterpret_cast<HDC>(dc));
    return 0;
}

// Where the user drags a scroll bar's thumb to.
uint64_t trackedPosition(HWND window, int bar) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(window, bar, &info);
    return uint64_t(std::max(info.nTrackPos, 0));
}

LRESULT onVerticalScroll(ByteView& view, UINT, WPARAM request, LPARAM) {
    int64_t shown = linesShown(view);
    switch (LOWORD(request)) {
    case SB_LINEUP: scrollLines(view, -1); break;
    case SB_LINEDOWN: scrollLines(view, 1); break;
    case SB_PAGEUP: scrollLines(view, -shown); break;
    case SB_PAGEDOWN: scrollLines(view, shown); break;
    case SB_TOP: scrollLines(view, -int64_t(view.lineCount)); break;
    case SB_BOTTOM: scrollLines(view, int64_t(view.lineCount)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        view.top = trackedPosition(view.window, SB_VERT) * linesPerScrollStep(view) * LineBytes;
        showLines(view);
        break;
    default: break;
    }
    return 0;
}

LRESULT onHorizontalScroll(ByteView& view, UINT, WPARAM request, LPARAM) {
    uint32_t shown = cellsShown(view), left = view.leftCell;
    switch (LOWORD(request)) {
    case SB_LINELEFT: left = left ? left - 1 : 0; break;
    case SB_LINERIGHT: left += 1; break;
    case SB_PAGELEFT: left = left > shown ? left - shown : 0; break;
    case SB_PAGERIGHT: left += shown; break;
    case SB_LEFT: left = 0; break;
    case SB_RIGHT: left = lastLeftCell(view); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: left = uint32_t(trackedPosition(view.window, SB_HORZ)); break;
    default: break;
    }
    view.leftCell = std::min(left, lastLeftCell(view));
    updateScrollBar(view);
    InvalidateRect(view.window, nullptr, FALSE);
    return 0;
}

LRESULT onMouseWheel(ByteView& view, UINT, WPARAM turn, LPARAM) {
    // A positive turn is away from the user and scrolls up: 120 gives -360 / 120 = -3 lines.
    // Multiplying first lets a finer turn of 40 still move one line.
    scrollLines(view, -3 * int64_t(GET_WHEEL_DELTA_WPARAM(turn)) / WHEEL_DELTA);
    return 0;
}

LRESULT onLeftButtonDown(ByteView& view, UINT, WPARAM, LPARAM where) {
    SetFocus(view.window);
    uint64_t offset;
    bool fileB;
    if (!byteAt(view, GET_X_LPARAM(where), GET_Y_LPARAM(where), &offset, &fileB)) return 0;
    // The side is set before the caret moves, so a Shift+click on the other file carries the
    // selection over to it.
    view.onFileB = fileB;
    view.dragging = true;
    // With the mouse captured, the button's release is reported even outside the window, and
    // `dragging` does not stay set.
    SetCapture(view.window);
    moveCaret(view, offset, held(VK_SHIFT));
    return 0;
}

LRESULT onMouseMove(ByteView& view, UINT, WPARAM, LPARAM where) {
    uint64_t offset;
    bool fileB;
    // The side under the pointer is ignored, so a drag that strays over the other file still
    // extends the selection where it began.
    if (view.dragging && byteAt(view, GET_X_LPARAM(where), GET_Y_LPARAM(where), &offset, &fileB))
        moveCaret(view, offset, true);
    return 0;
}

LRESULT onLeftButtonUp(ByteView& view, UINT, WPARAM, LPARAM) {
    if (view.dragging) ReleaseCapture();
    view.dragging = false;
    return 0;
}

LRESULT onTimer(ByteView& view, UINT, WPARAM timer, LPARAM) {
    if (timer == SearchTimer) searchStep(view);
    if (timer != WatchTimer) return 0;
    learnRuns(view);
    if (checkPair(view.pair)) showLines(view); // the bytes as they are now
    return 0;
}

LRESULT onDpiChanged(ByteView& view, UINT, WPARAM dpi, LPARAM suggested) {
    view.dpi = HIWORD(dpi);
    // The new fonts come before the new size: the WM_SIZE that the move may cause counts its lines
    // with `lineHeight`.
    makeFonts(view);
    const RECT& place = *reinterpret_cast<const RECT*>(suggested);
    SetWindowPos(view.window, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (IsWindowVisible(view.goToField)) layoutGoToField(view);
    // Needed even when the window keeps its size, since the new line height changes how many lines
    // fit.
    showLines(view);
    return 0;
}

LRESULT onLine(ByteView& view, UINT, WPARAM line, LPARAM record) {
    auto* shown = reinterpret_cast<ByteViewLine*>(record);
    if (!lineShown(view, line)) return FALSE;
    lineText(view.screen, uint32_t(line), view.layout, shown->text);
    shown->marks = lineMarks(view.screen, uint32_t(line));
    return TRUE;
}

LRESULT onCells(ByteView& view, UINT, WPARAM line, LPARAM record) {
    auto* shown = reinterpret_cast<ByteViewCells*>(record);
    if (!lineShown(view, line)) return FALSE;
    lineCells(view.screen, uint32_t(line), view.layout, shown->cells);
    shown->count = view.layout.cells;
    for (uint32_t cell = 0; cell <= view.layout.cells; ++cell) shown->x[cell] = cellX(view, cell);
    shown->y = lineY(view, uint32_t(line));
    return TRUE;
}

LRESULT onLook(ByteView& view, UINT, WPARAM, LPARAM record) {
    auto* look = reinterpret_cast<ByteViewLook*>(record);
    look->top = view.screen.top;
    look->caret = view.caret;
    look->selectionFirst = std::min(view.anchor, view.caret);
    look->selectionCount = std::max(view.anchor, view.caret) - look->selectionFirst + 1;
    look->onFileB = view.onFileB;
    look->lines = view.screen.lines;
    look->searching = view.searching;
    look->lineHeight = view.lineHeight;
    look->firstLineY = lineY(view, 0);
    copyText(view.notice, look->notice);
    changeText(view.pair, look->change);
    placeText(view, look->place);
    look->cellWidth = view.cellWidth;
    return TRUE;
}

LRESULT onNcDestroy(ByteView& view, UINT, WPARAM, LPARAM) {
    stopSearch(view);
    KillTimer(view.window, WatchTimer);
    closePair(view.pair);
    std::free(view.runStarts);
    DeleteObject(view.font);
    DeleteObject(view.boldFont);
    SetWindowLongPtrA(view.window, GWLP_USERDATA, 0);
    delete &view;
    return 0;
}

struct MessageRoute {
    UINT message;
    LRESULT (*handle)(ByteView& view, UINT message, WPARAM first, LPARAM second);
};

constexpr MessageRoute routes[] = {
    {WM_KEYDOWN, onKeyDown},
    {WM_SIZE, onSize},
    {WM_PAINT, onPaint},
    {WM_PRINTCLIENT, onPrintClient},
    {WM_VSCROLL, onVerticalScroll},
    {WM_HSCROLL, onHorizontalScroll},
    {WM_MOUSEWHEEL, onMouseWheel},
    {WM_LBUTTONDOWN, onLeftButtonDown},
    {WM_MOUSEMOVE, onMouseMove},
    {WM_LBUTTONUP, onLeftButtonUp},
    {WM_TIMER, onTimer},
    {WM_DPICHANGED, onDpiChanged},
    {ByteViewLineMessage, onLine},
    {ByteViewLookMessage, onLook},
    {ByteViewCellsMessage, onCells},
    {WM_NCDESTROY, onNcDestroy},
};

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM first, LPARAM second) {
    // The record arrives as the last argument of CreateWindowExA. No route handles this message,
    // so it goes on to DefWindowProcA, whose answer lets the creation continue.
    if (message == WM_NCCREATE) {
        auto* view =
            static_cast<ByteView*>(reinterpret_cast<CREATESTRUCTA*>(second)->lpCreateParams);
        view->window = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    }
    // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE; they find no
    // record and get the default treatment.
    ByteView* view = viewOf(window);
    if (view)
        for (const MessageRoute& route : routes)
            if (route.message == message) return route.handle(*view, message, first, second);
    return DefWindowProcA(window, message, first, second);
}

void registerClass(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXA type = {};
    type.cbSize = sizeof type;
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = viewProcedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    type.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(500));
    type.lpszClassName = ByteViewClass;
    // Remembered only on success, so after a failure the next view to open tries again.
    registered = RegisterClassExA(&type) != 0;
}

void tellUnopened(HWND owner, const char* which, const char* path) {
    char text[TextSize + 64];
    copyText(which, text);
    appendText(appendText(text, " cannot be opened:\n"), path);
    MessageBoxA(owner, text, MessageBoxTitle, MB_OK | MB_ICONERROR);
}

// The least width a view takes beside its owner rather than over it: room for a few bytes of a
// side, which scrolls sideways to the others.
int leastWidth(const ByteView& view) {
    return scaledFor(view.dpi, 320);
}

// Beside the owner, never over it while the screen has room beside it for leastWidth: on its
// right when the whole view fits there, else on its left, else on the wider side, narrowed to
// it (the lines then scroll sideways). Only an owner with no such room either side is covered.
void placeBeside(HWND owner, const ByteView& view, RECT* place) {
    RECT ownerPlace;
    GetWindowRect(owner, &ownerPlace);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& room = monitor.rcWork;
    RECT frame = {0, 0, cellX(view, view.layout.cells) + view.cellWidth, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    int width = frame.right - frame.left + GetSystemMetrics(SM_CXVSCROLL);
    int right = int(room.right - ownerPlace.right), left = int(ownerPlace.left - room.left);
    bool onRight = width <= right || (width > left && right >= left);
    int beside = onRight ? right : left;
    width = beside >= leastWidth(view) ? std::min(width, beside)
                                       : std::min(width, int(room.right - room.left));
    int x = onRight ? int(ownerPlace.right) : int(ownerPlace.left) - width;
    x = std::clamp(x, int(room.left), int(room.right) - width);
    int height = std::min(int(ownerPlace.bottom - ownerPlace.top) + scaledFor(view.dpi, 100),
                          int(room.bottom - room.top));
    int y = std::clamp(int(ownerPlace.top), int(room.top), int(room.bottom) - height);
    *place = {x, y, x + width, y + height};
}

} // namespace

HWND openByteView(HWND owner, const ByteViewRequest& request) {
    auto* view = new (std::nothrow) ByteView();
    if (!view) {
        MessageBoxA(owner, "Not enough memory", MessageBoxTitle, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    PairProblem problem =
        openPair(view->pair, request.pathA, request.pathB, request.comparedA, request.comparedB);
    if (problem != PairOpen) {
        bool isA = problem == UnopenedA;
        tellUnopened(owner, isA ? "File A" : "File B", isA ? request.pathA : request.pathB);
        delete view;
        return nullptr;
    }
    copyText(request.pathA, view->pathA);
    copyText(request.pathB, view->pathB);
    view->comparedA = request.comparedA;
    view->comparedB = request.comparedB;
    view->layout = layoutFor(pairLength(view->pair));
    view->lineCount = (pairLength(view->pair) + LineBytes - 1) / LineBytes;
    view->dpi = request.dpi;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    registerClass(instance);
    HWND window = CreateWindowExA(0, ByteViewClass, "Pairmark - bytes",
                                  WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 100, 100, owner, nullptr, instance, view);
    if (!window) {
        closePair(view->pair);
        delete view;
        MessageBoxA(owner, "The byte view could not be opened.", MessageBoxTitle,
                    MB_OK | MB_ICONERROR);
        return nullptr;
    }
    view->goToField =
        CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", nullptr, WS_CHILD | ES_AUTOHSCROLL, 0, 0, 0, 0,
                        window, reinterpret_cast<HMENU>(INT_PTR(GoToFieldId)), instance, nullptr);
    SetWindowSubclass(view->goToField, goToFieldProcedure, 0, reinterpret_cast<DWORD_PTR>(view));
    makeFonts(*view);
    RECT place;
    placeBeside(owner, *view, &place);
    SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER);
    showOffset(*view, request.offset);
    learnRuns(*view);
    SetTimer(window, WatchTimer, WatchMilliseconds, nullptr);
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    return window;
}
