// The folder search at its plainest, for the fast search to be measured against: the folder
// listed again for every walk, and every pair of counted files read in full.
#pragma once

#include <cstdint>

#include "compare/job.h"

// Runs as searchFolder runs (rows, progress, stops, the closing row) and returns what it does.
uint32_t plainSearchFolder(const Job& job);
// One pair's percentage as the plain search gives it: both files read in full, in blocks of
// `blockSize` bytes (1 to BlockSize; the plain search reads BlockSize); with `cut`, whether a stop
// ended it before the end, which leaves it without a percentage.
uint32_t plainPairPercent(const Job& job, const char* pathA, const char* pathB, uint32_t blockSize,
                          bool* cut = nullptr);
