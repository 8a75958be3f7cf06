// The folder search at its plainest, for the fast search to be measured against: the folder
// listed again for every walk, and every pair of counted files read in full by compareFiles.
#pragma once

#include <cstdint>

#include "compare/host.h"

// Runs as searchFolder runs (rows, progress, stops, the closing row) and returns what it does.
uint32_t plainSearchFolder(WindowHandle mainWindow);
