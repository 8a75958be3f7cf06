// Sets of identical files: the files of a folder search that are byte for byte the same form a
// set, numbered from 1 in the order the sets' first rows are written. The search and the tests'
// plain search both number their rows' sets here, and the closing row sums them up.
#pragma once

#include <cstdint>

struct CopySets {
    uint32_t* setOf;     // per file's place, its set, 0 while it is in none
    uint32_t places;     // room in setOf
    uint32_t sets;       // sets numbered so far
    uint32_t files;      // files in them
    uint64_t extraBytes; // what every copy but one of each set takes
};

// Room for `places` files, none in a set; false when the memory cannot be had.
bool startCopySets(CopySets& copies, uint32_t places);
void releaseCopySets(CopySets& copies);
// The set of a twin row whose files, at places `first` and `second`, are identical and `size`
// bytes each: the set either already belongs to, or a new one. Rows come in listing order, so
// a set's first row names its first listed file and every later file joins that file's set.
uint32_t joinCopies(CopySets& copies, uint32_t first, uint32_t second, uint64_t size);
// Whether a pair with this percentage and these sizes is a pair of identical files.
bool identicalPair(uint32_t percent, uint64_t sizeA, uint64_t sizeB);
// The closing row's figures, "37 files in 12 sets of copies; 1.4 GB in extra copies", or ""
// when no two files are the same.
void describeCopies(const CopySets& copies, char* text);
