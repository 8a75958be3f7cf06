// The figures that say how far a job has got, beside the window's progress strip and on the
// console companion's progress line: what is done of the total, the rate, and the time left once
// it can be told.
#pragma once

#include <cstdint>

// What a job has done so far. A folder search counts the bytes it reads, then the files whose
// pairs it has judged; a file comparison counts the bytes compared of each file.
struct ProgressCounts {
    uint64_t bytesDone, bytesTotal; // 0 of 0 until the total is known
    uint32_t filesDone, filesTotal; // 0 of 0 outside the judging of a folder's pairs
};

// Room for the longest figures, terminator included.
constexpr uint32_t ProgressFiguresSize = 96;

// The figures after `elapsedMs` of the job, for example "1.5 of 4.0 GB, 120 MB/s, 0:21 left" or
// "120 of 400 files, 35 files/s, 0:08 left"; the rate and the time left only from a second in,
// once something is done. Empty while nothing is known.
void formatProgressFigures(const ProgressCounts& counts, uint64_t elapsedMs, char* text);
