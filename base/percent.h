// Whole percentages of byte counts of any size a file system allows, exact to the last byte, and
// the threshold of a folder search: its range, its default and the one way its text is read.
#pragma once

#include <cstdint>

// The thresholds a folder search takes: pairs with at least this percentage in common are twins.
constexpr uint32_t LeastThreshold = 1, MostThreshold = 100;
// The threshold of the window's searches and the console companion's default.
constexpr uint32_t DefaultThreshold = 95;
// A threshold as the window's box and --threshold give it: LeastThreshold to MostThreshold in at
// most three plain decimal digits. Anything else (empty, a sign, a space, 0, 101, "9x") is
// refused with false, and `threshold` is left as it was.
bool readThreshold(const char* text, uint32_t* threshold);

// `part` × 100 ÷ `whole`, the remainder dropped, for any `part` up to `whole` (above 0). Exact
// for every 64-bit count: the product is never formed, so nothing can overflow.
uint32_t wholePercent(uint64_t part, uint64_t whole);
// The percentage two files have in common: the bytes of the larger that are not `differing`.
uint32_t percentInCommon(uint64_t larger, uint64_t differing);
