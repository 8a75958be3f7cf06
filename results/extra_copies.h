// The extra copies of the sets of identical files, as the rows show them now: in each set the
// copy that stays is the first listed, File A of the set's first row in the order shown, so
// ordering the rows by a file column can change it; every other copy is an extra one.
#pragma once

#include <cstdint>

#include "results/row_store.h"

// The place in the store of the row shown at `shown`.
using ShownPlace = uint32_t (*)(uint32_t shown);

// Marks in `chosen` (one flag per shown row, `count` of them, cleared here) the rows that name
// every extra copy: per set, the rows that pair the copy that stays with each other copy, one row
// per copy. A search lists every pair of a set, so these are one row fewer than the set has
// copies, and each names one extra copy. A copy no such row names (a second name of the copy
// that stays, which is never paired with it, or a pair a stopped search never reached) is named
// by another row of its set. False when the memory for the bookkeeping cannot be had.
bool chooseExtraCopyRows(const RowStore& store, ShownPlace placeOf, uint32_t count,
                         uint8_t* chosen);
// Calls `take` once for each extra copy that the rows flagged in `selected` name, in the order
// shown, never for a copy that stays, never twice for one file. False when the memory for the
// bookkeeping cannot be had (nothing is taken then).
bool listExtraCopies(const RowStore& store, ShownPlace placeOf, uint32_t count,
                     const uint8_t* selected, void (*take)(void* context, const char* path),
                     void* context);
