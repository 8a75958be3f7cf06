// The control panel: the custom-drawn band above the result list. It paints itself, lights what
// the pointer is over and says which element a click landed on; what an element does is the
// main window's business (app/commands_win.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "compare/job.h"
#include "panel/layout_win.h"

// The panel is the band above the report list, in which the two path fields sit; at 96 dpi.
constexpr int PanelHeight = 120;

// The kinds of panel element drawPanelButton can put on the screen.
enum ButtonKind : uint32_t {
    SmallButton = 0,
    BigButton = 1,
    SwitchFile = 2,      // the switch as stored
    SwitchDirectory = 3, // mirrored left to right
    SwitchQuickDir = 4,  // turned through 180 degrees
};

// What the panel is painted and hit-tested for, as the window has it now: each handler is given
// one, read once, so that a face is drawn from one reading of the job state.
struct PanelScene {
    uint32_t width, height; // the client area, in pixels
    uint32_t dpi;           // the window's density
    uint32_t mode;          // the CompareMode in force
    bool idle;              // no job is going: the Idle face
    JobControl* job;        // the job's progress and the file in hand, for the job face
    uint64_t jobStartedAt;  // GetTickCount64 when the job in hand began: its rate and time left
};

// What the panel keeps between messages: its skins for the window's density, what the pointer
// lights, the press awaiting its release and the face last painted. One instance, `panel`.
struct PanelState {
    HBITMAP smallButtonCold;
    HBITMAP smallButtonHot;
    HBITMAP bigButtonCold;
    HBITMAP bigButtonHot;
    HBITMAP switchCold;
    HBITMAP switchHot;
    // The pointer is over the element (each 0 or 1); at once highlight and click target.
    uint32_t hotHelp;
    uint32_t hotAbout;
    uint32_t hotChooseA;
    uint32_t hotChooseB;
    uint32_t hotModeSwitch;
    uint32_t hotStart;
    uint32_t pressedElement; // the PanelElement the left button went down on, until it comes up
    uint32_t jobFaceShown;   // the panel last painted shows the job face ("Abort")
};

extern PanelState panel;

// The skins from the set drawn for the density nearest below `dpi`, in place of those loaded.
void loadPanelArt(HINSTANCE instance, uint32_t dpi);

// WM_PAINT.
void paintPanel(HWND window, const PanelScene& scene);
// Draws the panel into `dc`; behind both WM_PAINT and WM_PRINTCLIENT. True when it drew the job
// face.
bool paintPanelContent(HDC dc, const PanelScene& scene);
// The progress figures the job face shows under the strip (ProgressFiguresSize bytes).
void progressFigures(const PanelScene& scene, char* text);
// Draws a button or the switch of `kind` centred in `place`, lit when `hot`.
void drawPanelButton(HDC paintContext, HDC memoryContext, uint32_t dpi, ButtonKind kind,
                     const RECT& place, uint32_t hot, const char* caption);

// WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSELEAVE.
void trackPointer(HWND window, const PanelScene& scene, LPARAM position);
void panelPress(HWND window, const PanelScene& scene, LPARAM position);
void pointerLeft(HWND window, const PanelScene& scene);
// WM_LBUTTONUP: the element the click names, when the button went down and came up on it, as
// the face last painted shows it; NoElement otherwise.
PanelElement panelRelease(HWND window, const PanelScene& scene, LPARAM position);
// Puts out every lit element: the pointer has left the panel, or a dialog has taken it.
void darkenAll(HWND window, const PanelScene& scene);
// The hover flag of an element that lights; null for the others.
uint32_t* hotFlagOf(PanelElement element);
// The element at client pixel (x, y) for the Idle face (`idleFace`) or the job face.
PanelElement elementAt(const PanelScene& scene, uint32_t x, uint32_t y, bool idleFace);

// The tips of the panel's buttons and switch for the layout, the mode and the job state.
void refreshPanelTips(HWND window, const PanelScene& scene);

// Repaints the whole panel, erased: for what a mode change or a job's end must remove.
void repaintPanel(HWND window, const PanelScene& scene);
// Repaints what the job face changes as the job goes on: the strip, the figures, the file in
// hand and Abort.
void repaintProgress(HWND window, const PanelScene& scene);
// Redraws the panel at once when the face last painted is not the scene's.
void showPanelFace(HWND window, const PanelScene& scene);
