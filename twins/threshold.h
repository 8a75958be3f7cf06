// The folder search's threshold arithmetic, in one place: what a pair must keep in common, the
// sizes a file can have partners of, and the bytes a pair may differ in. The index rules pairs out
// unread only while every stage asks these questions of the same answers.
#pragma once

#include <cstdint>

#include "twins/twins.h"

// threshold × size ÷ 100 rounded up, and size × 100 ÷ threshold rounded down (threshold from
// LeastThreshold to MostThreshold): the bytes a pair must keep in common below the larger size,
// and the largest partner a size allows. Exact for every 64-bit size, since neither product is
// formed.
uint64_t thresholdPart(uint32_t threshold, uint64_t size);
uint64_t largestPartner(uint32_t threshold, uint64_t size);

// The allowance: the most bytes below `smaller` a pair of `smaller` and `larger` bytes (smaller
// at most larger) may differ in and still reach the threshold, since its percentage reaches it
// exactly when (smaller − differing) × 100 ≥ threshold × larger. False, with `allowed` left as it
// was, when the sizes alone rule the pair out.
bool allowance(uint32_t threshold, uint64_t smaller, uint64_t larger, uint64_t* allowed);
// The allowance of two files of `size` bytes, which their sizes never rule out.
uint64_t allowance(uint32_t threshold, uint64_t size);

// The first bytes that settle nearly any pair of a file of `size` that falls short: its
// allowance at equal sizes and an eighth more, since unrelated files agree in some bytes by
// chance; the whole file at most.
uint64_t settlingBytes(uint32_t threshold, uint64_t size);

// The sizes a file of `size` can reach the search's threshold with. A pair's percentage is at
// most smaller × 100 ÷ larger (no byte differing at all), so the smaller must be at least
// threshold % of the larger; Quick Dir compares equal sizes only.
struct SizeRange {
    uint64_t least, most;
};
SizeRange partnerSizes(const TwinFolder& twins, uint64_t size);
// Whether sizes leave the file at `sorted` of `bySize` (`count` places of the folder's files in
// order of size) a partner: the nearest sizes are its neighbours there.
bool sizesAllowPartner(const TwinFolder& twins, const uint32_t* bySize, uint32_t count,
                       uint32_t sorted);
