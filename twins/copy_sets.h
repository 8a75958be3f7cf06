// Sets of identical files: the files of a folder search that are byte for byte the same form a
// set, numbered from 1 in the order the sets' first rows are written. A set holds files, not
// names: the names of one file (hard links, a symbolic link and its file) are one copy, told by
// the file's identity, and a symbolic link is a name only, which frees nothing when deleted. The
// search and the tests' plain search both number their rows' sets here, and the closing row sums
// them up.
#pragma once

#include <cstdint>

#include "compare/job.h"
#include "files/files.h"

// What the sets are told of one name of a twin row.
struct CopyFile {
    FileIdentity identity; // which file it opens, when `identified`
    bool identified;       // the system vouched for the identity
    bool isLink;           // the listing showed a symbolic link
    uint64_t written;      // the file's last write time when it was opened; 0 when unknown
};

// Which file each name opens: an identity, once met, and the number its file was given.
struct KnownFile {
    FileIdentity identity;
    uint32_t file; // 0 where the slot is free
};

struct CopySets {
    uint32_t* setOf;     // per place, its set, 0 while it is in none
    uint32_t* fileOf;    // per place in a set, its file's number (from 1), 0 when unknown
    uint8_t* flagsOf;    // per place: whether it is a link, whether its file is counted
    uint64_t* setSize;   // per set, the size of its files
    uint32_t* realFiles; // per set, its files that have a name other than a link
    uint32_t places;     // room in the per-place tables (sets are fewer than places)
    KnownFile* known;    // open addressing over the identities met, grown as they come
    uint32_t knownRoom;  // slots of `known`, a power of two; 0 before the first
    uint32_t knownUsed;  // slots taken
    uint32_t sets;       // sets numbered so far
    uint32_t files;      // files in the sets of at least two files
    uint32_t counted;    // those sets
    uint64_t extraBytes; // what every file of each but one takes
};

// Room for `places` files, none in a set; false when the memory cannot be had.
bool startCopySets(CopySets& copies, uint32_t places);
void releaseCopySets(CopySets& copies);
// The set of a twin row whose names, at places `first` and `second`, are identical and `size`
// bytes each: the set either already belongs to, or a new one; 0 when a place is out of range.
// Rows come in listing order, so a set's first row names its first listed name and every later
// name joins that name's set. `nameA` and `nameB` take what the row tells of each name: its
// file's number (the same for every name of one file; 0 when not even the memory to tell it
// could be had, which keeps the name from being taken for a copy), its being a link and its
// write time.
uint32_t joinCopies(CopySets& copies, uint32_t first, uint32_t second, uint64_t size,
                    const CopyFile& fileA, const CopyFile& fileB, CopyName* nameA, CopyName* nameB);
// Whether a pair with this percentage and these sizes is a pair of identical files.
bool identicalPair(uint32_t percent, uint64_t sizeA, uint64_t sizeB);
// The closing row's figures, "37 files in 12 sets of copies; 1.4 GB in extra copies", or ""
// when no two files are the same. Files are counted once whatever their names, a file named only
// through symbolic links not at all, and a set left with fewer than two files holds no copies.
void describeCopies(CopySets& copies, char* text);
