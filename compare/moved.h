// The File-mode run with moved bytes allowed: File A aligned with File B (compare/alignment.h),
// a row for every stretch that differs between two shared runs, with its place in both files,
// and the share of shared content.
#pragma once

#include <cstdint>

#include "compare/alignment.h"
#include "compare/job.h"
#include "files/files.h"

// The run of `job.request` (FileMode, movedBytes): the Start row, a row per stretch only in
// File A, only in File B or changed, the closing row ("Same", or "Files have N% shared content"),
// and Idle at its end. Returns the whole percentage shared, or 0 when the alignment did not run
// to its end.
uint32_t compareMovedFiles(const Job& job);
// The same with `settings` instead of the program's, which the tests shrink.
uint32_t compareMovedFilesWith(const Job& job, const AlignmentSettings& settings);

// The file layer's reads of an open file as an alignment's source.
ByteSource fileSource(FileHandle file, uint64_t size);
