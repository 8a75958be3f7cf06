// The comparison engine: two files compared block by block, and the folder search for twins.
#pragma once

#include <cstdint>

#include "compare/host.h"

// Bytes read from each file per pass of the block loop.
constexpr uint32_t BlockSize = 1000000;
// Size of each block buffer: one block and room for the end marker.
constexpr uint32_t BufferSize = 1000050;

// In FileMode the worker of a file comparison: rows, progress, and Idle at its end. In the folder
// modes one pair's comparison on the search's thread, returning its whole percentage in common.
uint32_t compareFiles(WindowHandle mainWindow);
// The worker of a folder search: every pair of non-empty files, a row per twin, a closing count.
uint32_t searchFolder(WindowHandle mainWindow);
