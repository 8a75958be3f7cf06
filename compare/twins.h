// The folder search's picture of one folder: its counted files from a single listing pass, and
// what the early checks keep of them (sizes, first bytes, groups of byte-identical files,
// percentages already known). Shared by the search's stages; one instance per search.
#pragma once

#include <cstdint>

// A percentage given to a pair shown to fall short of the threshold: rows need no more than
// that it falls short, and 0 is below every threshold that can reject anything.
constexpr uint32_t FallsShort = 0;
constexpr uint32_t NoGroupRow = 0xFFFFFFFF;

// One counted file of the folder, in listing order.
struct TwinFile {
    uint32_t nameAt;      // where its name starts in TwinFolder::names
    uint64_t size;        // as listed: both halves
    bool unusable;        // known not to open, or to have a size the comparison refuses
    uint32_t group;       // place of the first listed file with the same bytes; its own otherwise
    uint32_t groupRow;    // its group's row of known percentages, or NoGroupRow
    const uint8_t* start; // its first bytes, held in memory
    uint32_t startLength; // how many; 0 when none are held
};

struct TwinFolder {
    TwinFile* files;      // the counted files in listing order
    uint32_t count;       // how many
    uint32_t capacity;    // room in `files`
    char* names;          // their names, each zero-terminated
    uint32_t namesUsed;   // bytes of `names` in use
    uint32_t namesRoom;   // bytes of `names` obtained
    uint32_t* bySize;     // places of the comparable files, by size and then by place
    uint32_t sortedCount; // how many
    uint32_t* partners;   // one outer file's partners, in listing order
    uint8_t* starts;      // the first bytes of every file that keeps some
    uint8_t* groupRows;   // per group row, per place: 0 unknown, else the percentage + 1
    uint32_t threshold;   // the search's similarity threshold
    bool equalSizesOnly;  // QuickDirMode
};

// The listing pass: the folder's counted files, their names and sizes, in listing order.
enum ListingOutcome { Listed, NotListed, NoMemory };
ListingOutcome listFolder(const char* folder, TwinFolder& twins);
// Every block the picture obtained goes back.
void releaseTwinFolder(TwinFolder& twins);
const char* nameOf(const TwinFolder& twins, uint32_t place);

// The early checks' preparation, before the walks: sizes in order, first bytes held within
// `memoryBound` bytes, byte-identical files grouped. False only when the bookkeeping itself
// (the size order and the partner list) cannot be had.
bool prepareTwins(TwinFolder& twins, const char* prefix, uint32_t memoryBound);
// Places of the files after `place` whose pairs with it are not ruled out by sizes alone, in
// listing order, into twins.partners; returns how many.
uint32_t collectPartners(TwinFolder& twins, uint32_t place);

// The percentage of one pair and whether it is the whole pair's: false when a stop by the user
// cut its comparison short, and the percentage is over the part compared.
struct PairVerdict {
    uint32_t percent;
    bool whole;
};
// Judges the pair of places `first` and `second` (app.pathA and app.pathB name them) by the
// cheapest stage that settles it; exact for every pair that reaches the threshold.
PairVerdict judgePair(TwinFolder& twins, uint32_t first, uint32_t second);
