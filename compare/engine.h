// The comparison engine: two files compared block by block, and the folder search for twins.
#pragma once

#include <cstdint>

#include "compare/host.h"

// Bytes read from each file per pass of the block loop.
constexpr uint32_t BlockSize = 1000000;
// Size of each block buffer: one block and 50 bytes to spare.
constexpr uint32_t BufferSize = 1000050;

// What searchFolder returns when the folder could not be listed at all.
constexpr uint32_t FolderNotListed = 0xFFFFFFFF;

// The sizes the comparison accepts: any file that is not empty, however large. The one rule for
// the file comparison, the folder search and the console companion.
bool comparableSize(uint64_t size);

// In FileMode the worker of a file comparison: rows, progress, and Idle at its end. In the folder
// modes one pair's comparison on the search's thread. Either way it returns the whole percentage
// in common, or 0 when the comparison did not run to its end (or to a stop by the user).
uint32_t compareFiles(WindowHandle mainWindow);
// compareFiles with blocks of `blockSize` bytes (1 to BlockSize) instead of BlockSize; the rows
// and the percentage do not depend on it, which the tests show with tiny blocks.
uint32_t compareFilesInBlocks(WindowHandle mainWindow, uint32_t blockSize);
// The worker of a folder search: every pair of non-empty files, a row per twin, a row per file
// that could not be compared, a closing count. Returns the number of twins found, or
// FolderNotListed.
uint32_t searchFolder(WindowHandle mainWindow);
// How many files the last folder search could not compare (each has a row of its own).
uint32_t uncomparedFiles();
// What a folder search may use. The rows never depend on it, which the tests show with tiny
// bounds, narrow index windows and one core.
struct SearchLimits {
    uint64_t memoryBound; // bytes for the index and the early checks together
    uint64_t windowBytes; // offsets indexed per pass over the folder; 0: as the memory allows
    uint32_t workers;     // threads reading, indexing and judging; 0: one per core
};
// The limits searchFolder takes: memory from the machine's physical memory and the address
// space of the process, every core.
SearchLimits machineSearchLimits();
uint32_t searchFolderWith(WindowHandle mainWindow, const SearchLimits& limits);

// The folder search's rows besides the twins: a row for a file that could not be compared (its
// path, or its name when the path does not fit, and the reason), and the closing row at
// `index`, after every other row, with the count and the figures of the sets of identical
// files in its third cell ("" when there are none).
void writeUncomparedRow(uint32_t index, const char* path, const char* reason);
void writeSearchClosingRow(uint32_t index, uint32_t twinCount, bool listed, const char* copies);

// Shared by the two workers. obtainBuffers gets bufferA and bufferB (BufferSize bytes each,
// zero-filled); when either is refused it tells the user, keeps neither and returns false.
bool obtainBuffers();
void releaseBuffers();
// The last steps of every run, in this order: the abort forgotten, Idle, the fields refreshed.
void endRun(WindowHandle mainWindow);
