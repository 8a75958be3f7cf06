// The two-file comparison: File A and File B read side by side in blocks, every run of differing
// bytes a row, and the share the files have in common.
#pragma once

#include <cstdint>

#include "compare/job.h"
#include "files/files.h"

// Bytes read from each file per pass of the block loop.
constexpr uint32_t BlockSize = 1000000;
// Size of each block buffer: one block and 50 bytes to spare.
constexpr uint32_t BufferSize = 1000050;

// The sizes the comparison accepts: any file that is not empty, however large. The one rule for
// the file comparison, the folder search and the console companion.
bool comparableSize(uint64_t size);
// The Start row's text: "Files are the same size", or "Files are not the same size: 1,234 and
// 1,300 bytes", File A's size first.
void describeSizes(uint64_t sizeA, uint64_t sizeB, char* text);

// The File-mode run of `job.request`: the rows, the progress, and Idle at its end. Returns the
// whole percentage in common, or 0 when the comparison did not run to its end (or to a stop).
uint32_t compareFiles(const Job& job);
// compareFiles with blocks of `blockSize` bytes (1 to BlockSize) instead of BlockSize; the rows
// and the percentage do not depend on it, which the tests show with tiny blocks.
uint32_t compareFilesInBlocks(const Job& job, uint32_t blockSize);
// compareFilesInBlocks with the chunks read by `workers` threads at once (0: one per core, for
// as much data as each of them is worth; 1: this thread alone); the rows do not depend on it
// either.
uint32_t compareFilesOn(const Job& job, uint32_t blockSize, uint32_t workers);

// Opens File A and File B of the job, both before either is judged, each refusal's reason kept in
// the job's control; unless both open, the job's state becomes OpenError and false comes back.
bool openBothFiles(const Job& job, FileHandle* fileA, FileHandle* fileB);
// The closing row's words for the files that did not open.
const char* unopenedFiles(bool unopenedA, bool unopenedB);
