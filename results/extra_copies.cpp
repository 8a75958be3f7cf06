// Which rows name the extra copies of each set. A file's path is kept once in the store, so two
// cells name the same name exactly when their texts are at the same place: names are told apart
// by that place, never by comparing texts, and files by the numbers the search gave them.
#include "results/extra_copies.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"

KeepRule keptCopyRule = KeepFirst;

namespace {

// The copies of one search's sets: the file that stays per set, and the names named so far.
struct Copies {
    uint32_t* kept;         // per set number, the file that stays (0: none)
    KeepCandidate* keptAs;  // per set number, what the rule looks at of it
    uint32_t sets;          // room in `kept`: set numbers are below it
    uint8_t* realName;      // per file number, whether a name of it is no symbolic link
    uint32_t files;         // room in `realName`: file numbers are below it
    const char** named;     // open addressing: the names named so far, null where free
    uint32_t namedCapacity; // a power of two, at least twice the names the rows can name
};

void release(Copies& copies) {
    std::free(copies.kept);
    std::free(copies.keptAs);
    std::free(copies.realName);
    std::free(copies.named);
}

// Notes `path` as named; false when it was named before.
bool name(Copies& copies, const char* path) {
    uint32_t mask = copies.namedCapacity - 1;
    uintptr_t key = reinterpret_cast<uintptr_t>(path);
    for (uint32_t slot = uint32_t((key >> 3) * 2654435761u) & mask;; slot = (slot + 1) & mask) {
        if (copies.named[slot] == path) return false;
        if (!copies.named[slot]) {
            copies.named[slot] = path;
            return true;
        }
    }
}

// One side of a row of a set: its name and what the search told of it.
struct Side {
    const char* path;
    CopyName is;
};

// The set of the row shown at `shown` and its two sides; 0 for a row in no set.
uint32_t setRow(const RowStore& store, ShownPlace placeOf, uint32_t shown, const Copies& copies,
                Side* sides) {
    uint32_t row = placeOf(shown), set = storedCopySet(store, row);
    if (!set || set >= copies.sets) return 0;
    for (int column = 0; column < 2; ++column)
        sides[column] = {storedText(store, row, column), storedCopyName(store, row, column)};
    return set;
}

bool isExtra(const Copies& copies, uint32_t set, const Side& side) {
    return copies.kept[set] && side.is.file && !side.is.isLink && side.is.file != copies.kept[set];
}

bool keeps(const Copies& copies, uint32_t set, const Side& side) {
    return side.is.file && side.is.file == copies.kept[set];
}

// Room for the bookkeeping of `count` rows that name files numbered below `files`; false,
// holding nothing, when the memory cannot be had.
bool obtainCopies(Copies& copies, uint32_t count, uint64_t setRows, uint64_t files) {
    uint64_t capacity = 16;
    while (capacity < 4 * setRows) capacity *= 2; // each row names two names at most
    if (capacity > (uint64_t(1) << 31) || files > UINT32_MAX) return false;
    copies.sets = count + 1; // sets are numbered from 1, and each has a row
    copies.files = uint32_t(files);
    copies.namedCapacity = uint32_t(capacity);
    copies.kept = static_cast<uint32_t*>(std::calloc(copies.sets, sizeof(uint32_t)));
    copies.keptAs = static_cast<KeepCandidate*>(std::calloc(copies.sets, sizeof(KeepCandidate)));
    copies.realName = static_cast<uint8_t*>(std::calloc(copies.files, 1));
    copies.named = static_cast<const char**>(std::calloc(capacity, sizeof(const char*)));
    if (copies.kept && copies.keptAs && copies.realName && copies.named) return true;
    release(copies);
    return false;
}

KeepCandidate candidateOf(const Side& side) {
    return {side.is.written, textLength(side.path), side.is.inReference};
}

// Whether the side's file stays rather than the set's kept one, by the rule: the first real
// file of the set in the order shown, then only a name that is no link and is strictly better,
// so that a tie keeps the copy shown first.
bool takesOver(const Copies& copies, uint32_t set, const Side& side) {
    if (!side.is.file || !copies.realName[side.is.file]) return false;
    if (!copies.kept[set]) return true;
    return !side.is.isLink && side.is.file != copies.kept[set] &&
           keepsOver(keptCopyRule, candidateOf(side), copies.keptAs[set]);
}

// Finds the file that stays of every set: the one the rule picks among the files with a name
// other than a symbolic link. False, holding nothing, when the memory cannot be had.
bool findKeptCopies(const RowStore& store, ShownPlace placeOf, uint32_t count, Copies& copies) {
    uint64_t setRows = 0, files = 1;
    for (uint32_t row = 0; row < count; ++row) {
        if (!storedCopySet(store, row)) continue;
        ++setRows;
        for (int column = 0; column < 2; ++column)
            files = std::max<uint64_t>(files, storedCopyName(store, row, column).file + 1ull);
    }
    if (!obtainCopies(copies, count, setRows, files)) return false;
    Side sides[2];
    for (uint32_t shown = 0; shown < count; ++shown)
        if (setRow(store, placeOf, shown, copies, sides))
            for (const Side& side : sides)
                if (!side.is.isLink) copies.realName[side.is.file] = 1;
    for (uint32_t shown = 0; shown < count; ++shown) {
        uint32_t set = setRow(store, placeOf, shown, copies, sides);
        for (const Side& side : sides)
            if (set && takesOver(copies, set, side)) {
                copies.kept[set] = side.is.file;
                copies.keptAs[set] = candidateOf(side);
            }
    }
    return true;
}

ExtraCopy extraCopyOf(const RowStore& store, ShownPlace placeOf, uint32_t shown, const Side& side) {
    return {side.path, storedSize(store, placeOf(shown)), side.is.written};
}

// Names the side when it is an extra copy not named before, and asks `check` of it; whether
// a row may be chosen for it.
bool nameChecked(const RowStore& store, ShownPlace placeOf, uint32_t shown, Copies& copies,
                 uint32_t set, const Side& side, bool (*check)(void*, const ExtraCopy&),
                 void* context) {
    return isExtra(copies, set, side) && name(copies, side.path) &&
           check(context, extraCopyOf(store, placeOf, shown, side));
}

} // namespace

bool chooseExtraCopyRows(const RowStore& store, ShownPlace placeOf, uint32_t count, uint8_t* chosen,
                         bool (*check)(void* context, const ExtraCopy& copy), void* context) {
    for (uint32_t shown = 0; shown < count; ++shown) chosen[shown] = 0;
    Copies copies = {};
    if (!findKeptCopies(store, placeOf, count, copies)) return false;
    Side sides[2];
    // First the rows that pair a name of the file that stays with an extra copy, one per copy.
    for (uint32_t shown = 0; shown < count; ++shown) {
        uint32_t set = setRow(store, placeOf, shown, copies, sides);
        if (!set) continue;
        for (int column = 0; column < 2; ++column)
            if (keeps(copies, set, sides[column]) &&
                nameChecked(store, placeOf, shown, copies, set, sides[1 - column], check, context))
                chosen[shown] = 1;
    }
    // Then, for a copy still unnamed, a row of its set that names it.
    for (uint32_t shown = 0; shown < count; ++shown) {
        uint32_t set = setRow(store, placeOf, shown, copies, sides);
        if (!set) continue;
        bool newA = nameChecked(store, placeOf, shown, copies, set, sides[0], check, context);
        bool newB = nameChecked(store, placeOf, shown, copies, set, sides[1], check, context);
        if (newA || newB) chosen[shown] = 1;
    }
    release(copies);
    return true;
}

bool listExtraCopies(const RowStore& store, ShownPlace placeOf, uint32_t count,
                     const uint8_t* selected, void (*take)(void* context, const ExtraCopy& copy),
                     void* context) {
    Copies copies = {};
    if (!findKeptCopies(store, placeOf, count, copies)) return false;
    Side sides[2];
    for (uint32_t shown = 0; shown < count; ++shown) {
        uint32_t set = selected[shown] ? setRow(store, placeOf, shown, copies, sides) : 0;
        for (const Side& side : sides)
            if (set && isExtra(copies, set, side) && name(copies, side.path))
                take(context, extraCopyOf(store, placeOf, shown, side));
    }
    release(copies);
    return true;
}
