// The extra copies of the sets of identical files, as the rows show them now. A set holds files,
// each under one or more names (hard links, symbolic links): in each set the file that stays is
// the one the rule in keptCopyRule picks (twins/kept_copy.h); by the first rule, the one its
// first listed name opens (File A of the set's first row in the order shown, else the next
// name), so ordering the rows by a file column can change it, and every rule breaks ties so. A
// file named only through symbolic links never stays, since a link keeps no data. Every name of
// every other file is an extra copy, but for symbolic links (deleting one frees nothing) and the
// names of the file that stays.
#pragma once

#include <cstdint>

#include "results/row_store.h"
#include "twins/kept_copy.h"

// The rule that picks the copy that stays in each set; the row menu sets it.
extern KeepRule keptCopyRule;

// The place in the store of the row shown at `shown`.
using ShownPlace = uint32_t (*)(uint32_t shown);

// An extra copy as the rows name it, with what the search saw of it: its size and its last write
// time (0 when the search could not tell it).
struct ExtraCopy {
    const char* path;
    uint64_t size;
    uint64_t written;
};

// Marks in `chosen` (one flag per shown row, `count` of them, cleared here) the rows that name
// every extra copy: per set, the rows that pair a name of the file that stays with each extra
// copy, one row per copy. A search lists every such pair, so each of these rows names one extra
// copy. A copy no such row names (a pair a stopped search never reached) is named by another row
// of its set. Each extra copy is handed to `check` once, before a row is chosen for it; a copy it
// refuses (one that changed since the search) has no row chosen for it. False when the memory
// for the bookkeeping cannot be had.
bool chooseExtraCopyRows(const RowStore& store, ShownPlace placeOf, uint32_t count, uint8_t* chosen,
                         bool (*check)(void* context, const ExtraCopy& copy), void* context);
// Calls `take` once for each extra copy that the rows flagged in `selected` name, in the order
// shown, never for a name of a file that stays nor for a symbolic link, never twice for one name.
// False when the memory for the bookkeeping cannot be had (nothing is taken then).
bool listExtraCopies(const RowStore& store, ShownPlace placeOf, uint32_t count,
                     const uint8_t* selected, void (*take)(void* context, const ExtraCopy& copy),
                     void* context);
