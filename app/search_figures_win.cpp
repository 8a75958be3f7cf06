// The figures line: a plain static control in the panel's Idle face, where the job face shows
// the progress strip during a job.
#include "app/search_figures_win.h"

#include <cstring>

#include "app/state.h"
#include "base/text.h"
#include "app/window_state_win.h"
#include "results/rows_win.h"

namespace {

// At 96 dpi: right of the mode labels, left of Start (which begins 170 pixels from the right
// edge), in up to three lines of the fields' font over the height of the band, so that the
// figures show whole in a window as narrow as the one the program opens.
constexpr int FiguresLeft = 126, FiguresRightMargin = 176, FiguresTop = 4, FiguresHeight = 46;

// The closing row's third cell, when the list holds a finished folder search's rows.
void closingFigures(char* text) {
    text[0] = '\0';
    uint32_t rows = shownRows(shownView->rows);
    if (shownView->rows.shape == RunRows || rows == 0) return;
    uint32_t closing = storedRowAt(rows - 1); // every order keeps the closing row last
    if (storedTwin(shownView->rows, closing)) return;
    rowCell(shownView->rows, closing, 2, text);
}

// The figures as the line shows them: the space after a digit ("48.9 MB", "12 sets") becomes a
// non-breaking one (UTF-8, the program's code page), so that a figure never ends one line and
// its unit begins the next.
void bindFiguresToWords(const char* figures, char* shown) {
    uint32_t out = 0;
    for (uint32_t at = 0; figures[at] && out + 3 < TextSize; ++at) {
        bool afterDigit = at > 0 && figures[at - 1] >= '0' && figures[at - 1] <= '9';
        if (figures[at] == ' ' && afterDigit) {
            shown[out++] = char(0xC2);
            shown[out++] = char(0xA0);
        } else {
            shown[out++] = figures[at];
        }
    }
    shown[out] = '\0';
}

} // namespace

void createSearchFigures(HWND window) {
    win.searchFigures =
        CreateWindowExA(0, "Static", "", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, window,
                        reinterpret_cast<HMENU>(INT_PTR(SearchFiguresId)), win.instance, nullptr);
}

void placeSearchFigures() {
    int width = int(win.clientWidth) - scaled(FiguresLeft) - scaled(FiguresRightMargin);
    MoveWindow(win.searchFigures, scaled(FiguresLeft), scaled(FiguresTop), width > 0 ? width : 0,
               scaled(FiguresHeight), FALSE);
    SendMessageA(win.searchFigures, WM_SETFONT, reinterpret_cast<WPARAM>(win.fieldFont), FALSE);
    InvalidateRect(win.searchFigures, nullptr, TRUE);
}

// A pair's comparison from a search says on the panel that the search is kept and how to get
// back to it, where the search showed its figures.
constexpr char BackHint[] = "Back to the search: Alt+Left, or Backspace in the list";

void showSearchFigures() {
    char cell[TextSize], figures[TextSize];
    const bool backToSearch = app.compareMode == FileMode && keptViewMode() != NoKeptView;
    if (backToSearch)
        copyText(BackHint, cell);
    else
        closingFigures(cell);
    bindFiguresToWords(cell, figures);
    bool shown =
        figures[0] && app.control.state == Idle && (app.compareMode != FileMode || backToSearch);
    if (!shown) figures[0] = '\0';
    char showing[TextSize] = {};
    GetWindowTextA(win.searchFigures, showing, TextSize);
    if (std::strcmp(showing, figures) != 0) SetWindowTextA(win.searchFigures, figures);
    ShowWindow(win.searchFigures, shown ? SW_SHOWNA : SW_HIDE);
}

bool paintsOverPanel(HWND control, HDC dc) {
    if (control != win.searchFigures && control != win.subfoldersBox &&
        control != win.thresholdLabel)
        return false;
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    SetBkMode(dc, TRANSPARENT);
    SetBrushOrgEx(dc, -place.left, -place.top, nullptr); // the pattern's origin at the client's
    return true;
}
