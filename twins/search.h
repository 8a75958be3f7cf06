// The folder search for twins: every pair of non-empty files of one folder (or tree) with at
// least the threshold's share in common, a row each, in listing order.
#pragma once

#include <cstdint>

#include "compare/run.h"

// What searchFolder returns when the folder could not be listed at all.
constexpr uint32_t FolderNotListed = 0xFFFFFFFF;

// The limits searchFolder takes: memory from the machine's physical memory and the address
// space of the process, every core.
SearchLimits machineSearchLimits();

// The folder-mode run of `run.request`: a row per twin, a row per file that could not be
// compared, the closing count, and Idle at its end. Returns the number of twins found, or
// FolderNotListed.
uint32_t searchFolder(const Run& run);
uint32_t searchFolderWith(const Run& run, const SearchLimits& limits);

// The search's rows besides the twins (writeTwinRow): a row for a file that could not be
// compared (its path, or its name when the path does not fit, and the reason), and the closing
// row at `index`, after every other row, with the count and, in its third cell, the figures of
// the sets of identical files (describeCopies; "" when there are none).
void writeUncomparedRow(const Run& run, uint32_t index, const char* path, const char* reason);
void writeSearchClosingRow(const Run& run, uint32_t index, uint32_t twinCount, bool listed,
                           const char* copiesFound);
