// The index of equal segments, as the read of the folder and the indexing share it: the hashes
// of one window of offsets, the tables a worker groups them with, and the counts of the
// segments pairs share.
#pragma once

#include <cstdint>

#include "twins/twins.h"

constexpr uint32_t TileSlots = 16; // segment offsets of one tile: a cache line of hashes

// One window of offsets [from, to): the files that reach into it, longest first, the first
// `rows` of which hold a whole segment there and have hashes. A tile of hashes holds, side by
// side, the hashes at its TileSlots offsets of each row that reaches into it; those rows are
// always the first of the window, so a file that ends early costs no memory past its end.
struct Window {
    uint64_t from, to;     // multiples of the segment
    uint32_t live;         // files reaching into the window
    uint32_t rows;         // of them, those with hashes
    uint32_t slots;        // segment offsets in the window
    uint32_t* rowPlace;    // per live file, its place
    uint32_t* rowSegments; // per row, its segments in the window
    uint32_t tiles;
    uint32_t* tileRows;  // per tile, the rows reaching into it
    uint64_t* tileStart; // per tile, where its hashes begin in `hashes`
    uint32_t* hashes;
    bool cut; // some row's read stopped short: it has fewer segments than planned
};

inline uint32_t* hashAt(const Window& window, uint32_t row, uint64_t slot) {
    return window.hashes + window.tileStart[slot / TileSlots] + uint64_t(row) * TileSlots +
           slot % TileSlots;
}

// One hash of the group-finding table; `stamp` names the offset it belongs to, so that the table
// is reused from offset to offset without being cleared. 64 bits, so that no stamp of a search
// comes round again and makes a stale entry look current.
struct Entry {
    uint64_t stamp;
    uint32_t hash, head, count;
};

// Segments a pair was found to share that one worker has not yet added to the folder's counts:
// a pair that shares a long stretch meets at offset after offset, and one shared count updated
// by every core at each of them costs more than the grouping itself.
struct PendingShare {
    uint32_t first, second, count;
};
// A power of two; 192 KiB a worker, in its own second cache: 1,024 evicted each other on trees of
// many files that share a few segments pairwise (the /usr/lib tree: 7% slower, 9% more CPU).
constexpr uint32_t PendingShares = 16384;

// What one worker groups a window's hashes with, sized for every file of the folder.
struct GroupScratch {
    uint64_t* seen;        // per bit of a hash, whether one row and whether two rows have it
    Entry* table;          // the hashes that two rows may share, tableSize entries
    uint32_t tableSize;    // a power of two, at least twice the files: probes always end
    uint32_t* chain;       // per row, the next row of the same group
    uint32_t* candidates;  // the rows whose hash two rows may share at the slot in hand
    uint32_t* groups;      // the entries that reached two rows
    uint64_t* frequent;    // per place, segments counted per file
    uint64_t stamp;        // the offset last grouped; 0 marks an entry never used
    PendingShare* pending; // counts not yet added to the folder's, PendingShares of them
};

// The bytes of one worker's tables for a folder of `count` files.
uint64_t groupScratchBytes(uint32_t count);
bool obtainGroupScratch(GroupScratch& scratch, uint32_t count);
void releaseGroupScratch(GroupScratch& scratch);
// Groups the rows of the window by their hash at `slot` and counts what the groups share; the
// counts reach the folder's once flushShared has run.
void groupSlot(TwinFolder& twins, const Window& window, GroupScratch& scratch, uint32_t slot);
void flushShared(TwinFolder& twins, GroupScratch& scratch);

// The counts of shared segments for `count` files within a quarter of `bound` bytes: a table of
// the pairs that share a segment (of `forcedTable` entries when that is not 0, a power of two).
// Returns the bytes taken, 0 when not even the table fits.
uint64_t obtainPairCounts(TwinFolder& twins, uint64_t bound, uint64_t forcedTable = 0);
void releasePairCounts(PairCounts& counts);
void addShared(PairCounts& counts, uint32_t first, uint32_t second,
               uint32_t by = 1); // first < second
// Lists, for each file, the files it met in the table of pair counts (PairCounts::met), once the
// folder is read; nothing when the table filled or memory is short.
void listPairsMet(TwinFolder& twins);
// The pair's shared segments; false when the table ran out of room and cannot tell.
bool sharedSegments(const PairCounts& counts, uint32_t first, uint32_t second, uint64_t* shared);

// The largest segment that leaves a twin pair at least a fifth of its segments equal; 0 below a
// threshold of 90, where pairs keep the pairwise checks alone.
uint32_t segmentFor(uint32_t threshold);
