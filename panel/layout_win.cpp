// The panel's layout in client pixels, from the one table of places at 96 dpi.
#include "panel/layout_win.h"

#include "ui/dpi_win.h"

namespace {

// The elements that stand in another's place.
PanelElement placeHolder(PanelElement element) {
    if (element == AbortButton) return StartButton;
    if (element == RestingHelp) return HelpButton;
    return element;
}

} // namespace

PanelArea areaOf(PanelElement element, uint32_t clientWidth, uint32_t dpi) {
    element = placeHolder(element);
    for (const ElementPlace& place : PanelLayout) {
        if (place.element != element) continue;
        const uint32_t x = uint32_t(scaledFor(dpi, place.x));
        const uint32_t left = place.anchor == FromLeft ? x : clientWidth - x;
        const uint32_t top = uint32_t(scaledFor(dpi, place.top));
        return {left, top, left + uint32_t(scaledFor(dpi, place.width)),
                top + uint32_t(scaledFor(dpi, place.height))};
    }
    return {}; // NoElement has no place
}

// A wrapped left edge lies beyond every pixel, so no x passes the first test.
bool holds(const PanelArea& area, uint32_t x, uint32_t y) {
    return area.left <= x && x < area.right && area.top <= y && y < area.bottom;
}

RECT rectOf(const PanelArea& area) {
    return {LONG(area.left), LONG(area.top), LONG(area.right), LONG(area.bottom)};
}
