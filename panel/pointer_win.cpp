// Pointer tracking: which panel element the pointer is over, lit by its hover flag, and which
// element a click names. A click acts only when the button went down and came up on the same
// element, so a flag left lit (the pointer went straight onto a field, a dialog took it) is only
// ever a highlight, never the target of a click.
#include "panel/panel_win.h"

#include "app/frame_win.h"
#include "app/state.h"
#include "app/window_state_win.h"

#include "ui/tips_win.h"

namespace {

// Places are given at 96 dpi and scaled to the window's density; the short name keeps the bounds
// readable.
uint32_t s(int pixels) {
    return uint32_t(scaled(pixels));
}

// The rectangles repainted when a hover flag changes; each element's image is opaque and covers
// its place, so none of them needs its background erased.
RECT columnArea() {
    return {LONG(win.clientWidth - s(58)), 0, LONG(win.clientWidth - s(4)), LONG(win.clientHeight)};
}
RECT switchArea() {
    return {LONG(s(25)), LONG(s(15)), LONG(s(50)), LONG(s(40))};
}
RECT startArea() {
    return {LONG(win.clientWidth - s(170)), LONG(s(15)), LONG(win.clientWidth - s(70)),
            LONG(s(40))};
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

// The button column, tested from the top. Help counts as an element in every run state, though
// it lights and acts only on the Idle face.
PanelElement columnElementAt(uint32_t y, bool idleFace) {
    if (between(y, s(4), s(23)) && idleFace) return AboutButton;
    if (between(y, s(26), s(45))) return idleFace ? HelpButton : RestingHelp;
    if (between(y, s(73), s(90)) && idleFace) return ChooseButtonA;
    if (between(y, s(95), s(112)) && app.compareMode == FileMode && idleFace) return ChooseButtonB;
    return NoElement;
}

void lightElement(HWND window, PanelElement element) {
    switch (element) {
    case AboutButton: return light(window, &win.hotAbout, columnArea());
    case HelpButton: return light(window, &win.hotHelp, columnArea());
    case ChooseButtonA: return light(window, &win.hotChooseA, columnArea());
    case ChooseButtonB: return light(window, &win.hotChooseB, columnArea());
    case ModeSwitch: return light(window, &win.hotModeSwitch, switchArea());
    case StartButton:
    case AbortButton: return light(window, &win.hotStart, startArea());
    default: return;
    }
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

// Asks for a WM_MOUSELEAVE once the pointer leaves the client area, for a child control as much
// as for another window. A request ends with its notice, and one made while the pointer is not
// really over the window may be dropped (Wine does so), so each move asks the platform whether
// one stands rather than trusting a flag of its own.
void watchForLeaving(HWND window) {
    TRACKMOUSEEVENT request = {sizeof request, TME_QUERY, nullptr, 0};
    if (TrackMouseEvent(&request) && request.hwndTrack == window && (request.dwFlags & TME_LEAVE))
        return;
    request = {sizeof request, TME_LEAVE, window, 0};
    TrackMouseEvent(&request);
}

PanelElement elementUnder(LPARAM position, bool idleFace) {
    // Under capture a release beyond the left or top edge comes with negative coordinates; as
    // unsigned 16-bit values they lie beyond every element.
    return elementAt(LOWORD(position), HIWORD(position), idleFace);
}

} // namespace

// The order of the tests settles the overlaps: in a narrow window the switch takes what it
// shares with Start.
PanelElement elementAt(uint32_t x, uint32_t y, bool idleFace) {
    const uint32_t cw = win.clientWidth;
    if (between(x, cw - s(58), cw - s(4))) return columnElementAt(y, idleFace);
    if (between(x, s(25), s(50)) && idleFace)
        return between(y, s(15), s(40)) ? ModeSwitch : NoElement;
    if (between(y, s(15), s(40)) && between(x, cw - s(170), cw - s(70)))
        return idleFace ? StartButton : AbortButton;
    return NoElement;
}

void trackPointer(HWND window, LPARAM position) {
    watchForLeaving(window);
    PanelElement element = elementUnder(position, app.control.state == Idle);
    if (element == NoElement)
        clearOneGroup(window);
    else
        lightElement(window, element);
}

// The element is judged by the face last painted, which is what the user aimed at: a release on
// an "Abort" still on screen after the run has ended must not start the next one.
void panelPress(HWND window, LPARAM position) {
    win.pressedElement = elementUnder(position, !win.runFaceShown);
    // Held until the release, so that a release beyond the window still comes here and clears
    // the press instead of waiting for the next one.
    if (win.pressedElement != NoElement) SetCapture(window);
}

void panelRelease(HWND window, LPARAM position) {
    const PanelElement pressed = PanelElement(win.pressedElement);
    win.pressedElement = NoElement; // a release that closed a dialog has no press of its own
    if (GetCapture() == window) ReleaseCapture();
    if (pressed != NoElement && elementUnder(position, !win.runFaceShown) == pressed)
        carryOut(window, pressed);
}

void pointerLeft(HWND window) {
    darkenAll(window);
}

void darkenAll(HWND window) {
    for (int group = 0; group < 3; ++group) clearOneGroup(window);
}

namespace {

// The place each element lights in, in client pixels, as elementAt finds it.
RECT elementArea(PanelElement element) {
    const LONG cw = LONG(win.clientWidth), column = cw - LONG(s(58)), columnEnd = cw - LONG(s(4));
    switch (element) {
    case AboutButton: return {column, LONG(s(4)), columnEnd, LONG(s(23))};
    case HelpButton: return {column, LONG(s(26)), columnEnd, LONG(s(45))};
    case ChooseButtonA: return {column, LONG(s(73)), columnEnd, LONG(s(90))};
    case ChooseButtonB: return {column, LONG(s(95)), columnEnd, LONG(s(112))};
    case ModeSwitch: return switchArea();
    default: return startArea();
    }
}

// What the pointer over an element shows: its command and its key; nothing while the element
// does not act.
const char* tipOf(PanelElement element, bool idle, bool fileMode) {
    switch (element) {
    case AboutButton: return idle ? "About Pairmark" : "";
    case HelpButton: return idle ? "Help: the help page (F1)" : "";
    case ChooseButtonA:
        if (!idle) return "";
        return fileMode ? "Choose File A (Ctrl+O in field A)" : "Choose a folder (Ctrl+O)";
    case ChooseButtonB: return idle && fileMode ? "Choose File B (Ctrl+O in field B)" : "";
    case ModeSwitch: return idle ? "Next mode: File, Directory, Quick Dir (F4, Ctrl+M)" : "";
    default: return idle ? "Start (F5, Enter)" : "Abort (Esc)";
    }
}

} // namespace

void refreshPanelTips(HWND window) {
    const bool idle = app.control.state == Idle, fileMode = app.compareMode == FileMode;
    // Each tool is a rectangle of the main window, its id the element.
    for (PanelElement element :
         {AboutButton, HelpButton, ChooseButtonA, ChooseButtonB, ModeSwitch, StartButton})
        setAreaTip(window, element, elementArea(element), tipOf(element, idle, fileMode));
}
