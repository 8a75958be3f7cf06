// Whole percentages of byte counts of any size a file system allows, exact to the last byte.
#pragma once

#include <cstdint>

// `part` × 100 ÷ `whole`, the remainder dropped, for any `part` up to `whole` (above 0). Exact
// for every 64-bit count: the product is never formed, so nothing can overflow.
uint32_t wholePercent(uint64_t part, uint64_t whole);
// The percentage two files have in common: the bytes of the larger that are not `differing`.
uint32_t percentInCommon(uint64_t larger, uint64_t differing);
