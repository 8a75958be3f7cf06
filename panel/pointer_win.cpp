// Pointer tracking: which panel element the pointer is over, lit by its hover flag. The flags are
// at once the highlight and the target of the next click.
#include "panel/panel_win.h"

#include "app/state.h"
#include "app/window_state_win.h"

namespace {

// The rectangles repainted when a hover flag changes; each element's image is opaque and covers
// its place, so none of them needs its background erased.
RECT columnArea() {
    return {LONG(win.clientWidth) - 58, 0, LONG(win.clientWidth) - 4, LONG(win.clientHeight)};
}
RECT switchArea() {
    return {25, 15, 50, 40};
}
RECT startArea() {
    return {LONG(win.clientWidth) - 170, 15, LONG(win.clientWidth) - 70, 40};
}

void light(HWND window, uint32_t* flag, const RECT& area) {
    if (*flag) return;
    *flag = 1;
    InvalidateRect(window, &area, FALSE);
}

// Every bound is strict. Bounds that involve the client width are unsigned, so one that would
// fall below zero admits no x at all: no column below a width of 58, no Start below 170.
bool between(uint32_t value, uint32_t low, uint32_t high) {
    return low < value && value < high;
}

// The button column, tested from the top; true when the pointer is over one of its buttons.
// Help counts as an element in every run state, though it lights only while Idle.
bool trackColumn(HWND window, uint32_t y) {
    const bool idle = app.runState == Idle;
    if (between(y, 4, 23) && idle) {
        light(window, &win.hotAbout, columnArea());
    } else if (between(y, 26, 45)) {
        if (idle) light(window, &win.hotHelp, columnArea());
    } else if (between(y, 73, 90) && idle) {
        light(window, &win.hotChooseA, columnArea());
    } else if (between(y, 95, 112) && app.compareMode == FileMode && idle) {
        light(window, &win.hotChooseB, columnArea());
    } else {
        return false;
    }
    return true;
}

// Lights the element under (x, y); false when the pointer is over none. The order of the tests
// settles the overlaps: in a narrow window the switch takes what it shares with Start.
bool lightElementAt(HWND window, uint32_t x, uint32_t y) {
    const uint32_t cw = win.clientWidth;
    if (between(x, cw - 58, cw - 4)) return trackColumn(window, y);
    if (between(x, 25, 50) && app.runState == Idle) {
        if (!between(y, 15, 40)) return false;
        light(window, &win.hotModeSwitch, switchArea());
        return true;
    }
    if (between(y, 15, 40) && between(x, cw - 170, cw - 70)) {
        light(window, &win.hotStart, startArea());
        return true;
    }
    return false;
}

// One lit group goes dark per move over empty space: the column, then the switch, then Start.
void clearOneGroup(HWND window) {
    if (win.hotAbout || win.hotChooseA || win.hotChooseB || win.hotHelp) {
        win.hotAbout = win.hotChooseA = win.hotChooseB = win.hotHelp = 0;
        RECT area = columnArea();
        InvalidateRect(window, &area, FALSE);
    } else if (win.hotModeSwitch) {
        win.hotModeSwitch = 0;
        RECT area = switchArea();
        InvalidateRect(window, &area, FALSE);
    } else if (win.hotStart) {
        win.hotStart = 0;
        RECT area = startArea();
        InvalidateRect(window, &area, FALSE);
    }
}

} // namespace

void trackPointer(HWND window, LPARAM position) {
    const uint32_t x = LOWORD(position), y = HIWORD(position);
    if (!lightElementAt(window, x, y)) clearOneGroup(window);
}
