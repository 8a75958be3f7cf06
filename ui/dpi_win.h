// Pixel density: what a window's is, and sizes given at 96 dpi scaled to a density. Every window
// of the program lays itself out through these, the main window at its own density and the byte
// view at the one it opened with.
#pragma once

#include <windows.h>

#include <cstdint>

// The density `window` is shown at; the system's for a null window or a platform without the
// per-window query.
uint32_t windowDpi(HWND window);
// `pixels` at 96 dpi, at `dpi` (0, a density not yet known, is taken as 96).
int scaledFor(uint32_t dpi, int pixels);
// A system metric at `dpi`, where the platform can give one for a density; the system's own
// otherwise.
int systemMetricFor(uint32_t dpi, int index);
// The outer size of `window` whose client area is `clientWidth` x `clientHeight` at `dpi`.
void outerSizeFor(HWND window, uint32_t dpi, int clientWidth, int clientHeight, SIZE* outer);
