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

PanelArea placeOf(PanelElement element) {
    return areaOf(element, win.clientWidth, win.dpi);
}

// The rectangles repainted when a hover flag changes; each element's image is opaque and covers
// its place, so none of them needs its background erased. The column's buttons share one x.
RECT columnArea() {
    const PanelArea about = placeOf(AboutButton);
    return {LONG(about.left), 0, LONG(about.right), LONG(win.clientHeight)};
}
// The switch mirrored or turned is drawn a pixel further right and down than the stored one
// (its parallelogram's far corners are drawn too), so its repaint reaches a pixel beyond its
// place.
RECT switchArea() {
    RECT area = rectOf(placeOf(ModeSwitch));
    return {area.left, area.top, area.right + 1, area.bottom + 1};
}
RECT startArea() {
    return rectOf(placeOf(StartButton));
}

void light(HWND window, uint32_t* flag, const RECT& area) {
    if (*flag) return;
    *flag = 1;
    InvalidateRect(window, &area, FALSE);
}

// What the element at a place is on the face: Help counts as an element in every run state,
// though it lights and acts only on the Idle face; About, Choose and the switch are there only
// on the Idle face, the second Choose only in File mode.
PanelElement elementOnFace(PanelElement element, bool idleFace) {
    switch (element) {
    case HelpButton: return idleFace ? HelpButton : RestingHelp;
    case StartButton: return idleFace ? StartButton : AbortButton;
    case ChooseButtonB: return idleFace && app.compareMode == FileMode ? element : NoElement;
    default: return idleFace ? element : NoElement;
    }
}

void lightElement(HWND window, PanelElement element) {
    uint32_t* flag = hotFlagOf(element);
    if (!flag) return;
    if (element == ModeSwitch) return light(window, flag, switchArea());
    if (element == StartButton || element == AbortButton) return light(window, flag, startArea());
    light(window, flag, columnArea());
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

// The layout's order settles the overlaps: in a narrow window the switch takes what it shares
// with Start. An element missing from the face leaves its pixels to those after it.
PanelElement elementAt(uint32_t x, uint32_t y, bool idleFace) {
    for (const ElementPlace& place : PanelLayout) {
        const PanelElement element = elementOnFace(place.element, idleFace);
        if (element != NoElement && holds(placeOf(place.element), x, y)) return element;
    }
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

uint32_t* hotFlagOf(PanelElement element) {
    switch (element) {
    case AboutButton: return &win.hotAbout;
    case HelpButton: return &win.hotHelp;
    case ChooseButtonA: return &win.hotChooseA;
    case ChooseButtonB: return &win.hotChooseB;
    case ModeSwitch: return &win.hotModeSwitch;
    case StartButton:
    case AbortButton: return &win.hotStart;
    default: return nullptr;
    }
}

void pointerLeft(HWND window) {
    darkenAll(window);
}

void darkenAll(HWND window) {
    for (int group = 0; group < 3; ++group) clearOneGroup(window);
}

namespace {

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
        setAreaTip(window, element, rectOf(placeOf(element)), tipOf(element, idle, fileMode));
}
