// Pointer tracking: which panel element the pointer is over, lit by its hover flag, and which
// element a click names. A click acts only when the button went down and came up on the same
// element, so a flag left lit (the pointer went straight onto a field, a dialog took it) is only
// ever a highlight, never the target of a click.
#include "panel/panel_win.h"

#include "ui/tips_win.h"

namespace {

PanelArea placeOf(const PanelScene& scene, PanelElement element) {
    return areaOf(element, scene.width, scene.dpi);
}

// The rectangles repainted when a hover flag changes; each element's image is opaque and covers
// its place, so none of them needs its background erased. The column's buttons share one x.
RECT columnArea(const PanelScene& scene) {
    const PanelArea about = placeOf(scene, AboutButton);
    return {LONG(about.left), 0, LONG(about.right), LONG(scene.height)};
}
// The switch mirrored or turned is drawn a pixel further right and down than the stored one
// (its parallelogram's far corners are drawn too), so its repaint reaches a pixel beyond its
// place.
RECT switchArea(const PanelScene& scene) {
    RECT area = rectOf(placeOf(scene, ModeSwitch));
    return {area.left, area.top, area.right + 1, area.bottom + 1};
}
RECT startArea(const PanelScene& scene) {
    return rectOf(placeOf(scene, StartButton));
}

void light(HWND window, uint32_t* flag, const RECT& area) {
    if (*flag) return;
    *flag = 1;
    InvalidateRect(window, &area, FALSE);
}

// What the element at a place is on the face: Help counts as an element in every job state,
// though it lights and acts only on the Idle face; About, Choose and the switch are there only
// on the Idle face, the second Choose only in File mode.
PanelElement elementOnFace(PanelElement element, uint32_t mode, bool idleFace) {
    switch (element) {
    case HelpButton: return idleFace ? HelpButton : RestingHelp;
    case StartButton: return idleFace ? StartButton : AbortButton;
    case ChooseButtonB: return idleFace && mode == FileMode ? element : NoElement;
    default: return idleFace ? element : NoElement;
    }
}

void lightElement(HWND window, const PanelScene& scene, PanelElement element) {
    uint32_t* flag = hotFlagOf(element);
    if (!flag) return;
    if (element == ModeSwitch) return light(window, flag, switchArea(scene));
    if (element == StartButton || element == AbortButton)
        return light(window, flag, startArea(scene));
    light(window, flag, columnArea(scene));
}

// One lit group goes dark per move over empty space: the column, then the switch, then Start.
void clearOneGroup(HWND window, const PanelScene& scene) {
    if (panel.hotAbout || panel.hotChooseA || panel.hotChooseB || panel.hotHelp) {
        panel.hotAbout = panel.hotChooseA = panel.hotChooseB = panel.hotHelp = 0;
        RECT area = columnArea(scene);
        InvalidateRect(window, &area, FALSE);
    } else if (panel.hotModeSwitch) {
        panel.hotModeSwitch = 0;
        RECT area = switchArea(scene);
        InvalidateRect(window, &area, FALSE);
    } else if (panel.hotStart) {
        panel.hotStart = 0;
        RECT area = startArea(scene);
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

PanelElement elementUnder(const PanelScene& scene, LPARAM position, bool idleFace) {
    // Under capture a release beyond the left or top edge comes with negative coordinates; as
    // unsigned 16-bit values they lie beyond every element.
    return elementAt(scene, LOWORD(position), HIWORD(position), idleFace);
}

} // namespace

// The layout's order settles the overlaps: in a narrow window the switch takes what it shares
// with Start. An element missing from the face leaves its pixels to those after it.
PanelElement elementAt(const PanelScene& scene, uint32_t x, uint32_t y, bool idleFace) {
    for (const ElementPlace& place : PanelLayout) {
        const PanelElement element = elementOnFace(place.element, scene.mode, idleFace);
        if (element != NoElement && holds(placeOf(scene, place.element), x, y)) return element;
    }
    return NoElement;
}

void trackPointer(HWND window, const PanelScene& scene, LPARAM position) {
    watchForLeaving(window);
    PanelElement element = elementUnder(scene, position, scene.idle);
    if (element == NoElement)
        clearOneGroup(window, scene);
    else
        lightElement(window, scene, element);
}

// The element is judged by the face last painted, which is what the user aimed at: a release on
// an "Abort" still on screen after the job has ended must not start the next one.
void panelPress(HWND window, const PanelScene& scene, LPARAM position) {
    panel.pressedElement = elementUnder(scene, position, !panel.jobFaceShown);
    // Held until the release, so that a release beyond the window still comes here and clears
    // the press instead of waiting for the next one.
    if (panel.pressedElement != NoElement) SetCapture(window);
}

PanelElement panelRelease(HWND window, const PanelScene& scene, LPARAM position) {
    const PanelElement pressed = PanelElement(panel.pressedElement);
    panel.pressedElement = NoElement; // a release that closed a dialog has no press of its own
    if (GetCapture() == window) ReleaseCapture();
    if (pressed == NoElement || elementUnder(scene, position, !panel.jobFaceShown) != pressed)
        return NoElement;
    return pressed;
}

uint32_t* hotFlagOf(PanelElement element) {
    switch (element) {
    case AboutButton: return &panel.hotAbout;
    case HelpButton: return &panel.hotHelp;
    case ChooseButtonA: return &panel.hotChooseA;
    case ChooseButtonB: return &panel.hotChooseB;
    case ModeSwitch: return &panel.hotModeSwitch;
    case StartButton:
    case AbortButton: return &panel.hotStart;
    default: return nullptr;
    }
}

void pointerLeft(HWND window, const PanelScene& scene) {
    darkenAll(window, scene);
}

void darkenAll(HWND window, const PanelScene& scene) {
    for (int group = 0; group < 3; ++group) clearOneGroup(window, scene);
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
    case FileLabel: return idle ? "File mode: compare two files" : "";
    case DirectoryLabel: return idle ? "Directory mode: search a folder for twins" : "";
    case QuickDirLabel: return idle ? "Quick Dir mode: only files of one size are twins" : "";
    default: return idle ? "Start (F5, Enter)" : "Abort (Esc)";
    }
}

} // namespace

void refreshPanelTips(HWND window, const PanelScene& scene) {
    const bool fileMode = scene.mode == FileMode;
    // Each tool is a rectangle of the main window, its id the element.
    for (PanelElement element : {AboutButton, HelpButton, ChooseButtonA, ChooseButtonB, ModeSwitch,
                                 StartButton, FileLabel, DirectoryLabel, QuickDirLabel})
        setAreaTip(window, element, rectOf(placeOf(scene, element)),
                   tipOf(element, scene.idle, fileMode));
}
