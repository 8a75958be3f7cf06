// Counting the places where two stretches of bytes differ: the measure behind every early check
// of the folder search, since a pair's percentage falls with each differing byte.
#pragma once

#include <cstdint>

// How many of the first `length` bytes of `a` and `b` differ. Once the count passes `bound` the
// rest is left uncounted and the count so far (above `bound`) comes back: a caller that only
// asks whether the bound holds learns that at the cost of the bytes up to it.
// The bound is 64-bit, so that a caller can pass what a pair of any size may differ in.
uint32_t countDiffering(const uint8_t* a, const uint8_t* b, uint32_t length, uint64_t bound);
