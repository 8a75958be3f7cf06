// The panel's layout: the place of each element, given once at 96 dpi from the left or the right
// edge of the client area. The painting, the hit test, the repaint areas and the tips all read
// it here, so an element answers the pointer over exactly the pixels it is painted on.
#pragma once

#include <windows.h>

#include <cstdint>

// What a pointer position or a key names on the panel.
enum PanelElement : uint32_t {
    NoElement = 0,
    AboutButton,
    HelpButton,
    ChooseButtonA,
    ChooseButtonB,
    ModeSwitch,
    StartButton, // the big button showing "Start"
    AbortButton, // the big button showing "Abort"
    RestingHelp, // Help's place during a job: it neither lights nor acts, but is not empty space
    FileLabel,   // the switch's words: each names its mode, and a click there switches to it
    DirectoryLabel,
    QuickDirLabel,
};

// The mode a label of the switch names (FileLabel is FileMode, and so on in the modes' order).
inline uint32_t modeOfLabel(PanelElement label) {
    return uint32_t(label - FileLabel);
}
inline bool isModeLabel(PanelElement element) {
    return element >= FileLabel && element <= QuickDirLabel;
}

// The edge an element's `x` is measured from: the client's left edge to the element's left, or
// the element's left back from the client's right edge.
enum Anchor : uint32_t { FromLeft, FromRight };

struct ElementPlace {
    PanelElement element;
    Anchor anchor;
    int x, top, width, height; // pixels at 96 dpi
};

// In the order the hit test tries them, which is the reverse of the painting's: where two
// places overlap in a narrow window, the element painted last, on top, takes the pixels.
constexpr ElementPlace PanelLayout[] = {
    {AboutButton, FromRight, 58, 5, 54, 18},
    {HelpButton, FromRight, 58, 27, 54, 18},
    {ChooseButtonA, FromRight, 58, 74, 54, 18},
    {ChooseButtonB, FromRight, 58, 96, 54, 18},
    {ModeSwitch, FromLeft, 25, 15, 24, 24},
    {StartButton, FromRight, 170, 15, 100, 24},
    // The switch takes the pixels the File label's box shares with it.
    {FileLabel, FromLeft, 3, 5, 37, 15},
    {DirectoryLabel, FromLeft, 50, 5, 70, 15},
    {QuickDirLabel, FromLeft, 50, 35, 70, 15},
};

// An element's place in client pixels, right and bottom exclusive. Unsigned: the left edge of
// an element anchored to the right wraps round when the window is narrower than its distance
// from that edge, and the place then holds no pixel at all.
struct PanelArea {
    uint32_t left, top, right, bottom;
};

// The place of `element` (Abort is Start's, resting Help is Help's) in a client area
// `clientWidth` pixels wide at `dpi`.
PanelArea areaOf(PanelElement element, uint32_t clientWidth, uint32_t dpi);
bool holds(const PanelArea& area, uint32_t x, uint32_t y);
// The place as a rectangle for the platform's calls; a wrapped edge is a negative one there.
RECT rectOf(const PanelArea& area);
