// The folder search for twins: every pair of non-empty files of one folder (or tree) with at
// least the threshold's share in common, a row each, in listing order.
#pragma once

#include <cstdint>

#include "compare/job.h"

// What searchFolder returns when the folder could not be listed at all.
constexpr uint32_t FolderNotListed = 0xFFFFFFFF;

// The limits searchFolder takes: memory from the machine's physical memory and the address
// space of the process, every core.
SearchLimits machineSearchLimits();

// The folder-mode run of `job.request`: a row per twin, a row per file that could not be
// compared, the closing count, and Idle at its end. Returns the number of twins found, or
// FolderNotListed.
uint32_t searchFolder(const Job& job);
uint32_t searchFolderWith(const Job& job, const SearchLimits& limits);

// What a search went through: the files it could compare as it first opened them (opened, sized
// as a comparable size above 0, the file listed under the name) and their bytes.
struct SearchedFiles {
    uint32_t files;
    uint64_t bytes;
};

// How the last search went, for a console asked to tell (its rows are the same either way).
enum SearchRoute : uint32_t {
    NotSearched,  // the folder could not be listed, or not even the bookkeeping fitted
    Indexed,      // every file read once and its segments indexed
    JudgedFirst,  // sizes left few pairs against the bytes: judged first, nothing indexed
    BelowIndex,   // a threshold below 90, where the index rules nothing out: pairwise checks
    IndexRefused, // not enough memory for the index: pairwise checks
    FewerThanTwo, // fewer than two files: nothing to pair
    NoPairs,      // no file has a partner its size allows: nothing read, nothing to pair
};
struct SearchStats {
    uint32_t files;
    SearchRoute route;
    uint64_t memoryBound;   // the search's
    uint64_t countsBytes;   // of the index's table of the counts of shared segments
    bool tableFilled;       // the table filled: counts stopped ruling pairs out
    uint64_t filesMet;      // files of the folders with content, left out by the filters or not
    uint64_t leftOut;       // of them, those the filters left out
    SearchedFiles searched; // what the closing row says was searched
};
const SearchStats& lastSearchStats();

// The search's rows besides the twins (writeTwinRow): a row for a file that could not be
// compared (its path, or its name when the path does not fit, and the reason), and the closing
// row at `index`, after every other row, with what was searched and the count ("1,203 files,
// 4.1 GB searched; 37 twins found") and, in its third cell, the figures of the sets of identical
// files (describeCopies; "" when there are none).
void writeUncomparedRow(const Job& job, uint32_t index, const char* path, const char* reason);
void writeSearchClosingRow(const Job& job, uint32_t index, uint32_t twinCount, bool listed,
                           const SearchedFiles& searched, const char* copiesFound);
