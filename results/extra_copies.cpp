// Which rows name the extra copies of each set. A file's path is kept once in the store, so two
// cells name the same file exactly when their texts are at the same place: files are told apart
// by that place, never by comparing texts.
#include "results/extra_copies.h"

#include <cstdlib>

namespace {

// The copies of one search's sets: the copy that stays per set, and the files named so far.
struct Copies {
    const char** kept;      // per set number, the path of the copy that stays (null: no row yet)
    uint32_t sets;          // room in `kept`: set numbers are below it
    const char** named;     // open addressing: the paths named so far, null where free
    uint32_t namedCapacity; // a power of two, at least twice the files the rows can name
};

void release(Copies& copies) {
    std::free(copies.kept);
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

// The set of the row shown at `shown` and its two paths; 0 for a row in no set.
uint32_t setRow(const RowStore& store, ShownPlace placeOf, uint32_t shown, const Copies& copies,
                const char** fileA, const char** fileB) {
    uint32_t row = placeOf(shown), set = storedCopySet(store, row);
    if (!set || set >= copies.sets) return 0;
    *fileA = storedText(store, row, 0);
    *fileB = storedText(store, row, 1);
    return set;
}

// Finds the copy that stays of every set and counts it as named; false, holding nothing, when the
// memory cannot be had.
bool findKeptCopies(const RowStore& store, ShownPlace placeOf, uint32_t count, Copies& copies) {
    uint64_t setRows = 0;
    for (uint32_t row = 0; row < count; ++row) setRows += storedCopySet(store, row) != 0;
    uint64_t capacity = 16;
    while (capacity < 4 * setRows) capacity *= 2; // each row names two files at most
    if (capacity > (uint64_t(1) << 31)) return false;
    copies.sets = count + 1; // sets are numbered from 1, and each has a row
    copies.namedCapacity = uint32_t(capacity);
    copies.kept = static_cast<const char**>(std::calloc(copies.sets, sizeof(const char*)));
    copies.named = static_cast<const char**>(std::calloc(capacity, sizeof(const char*)));
    if (!copies.kept || !copies.named) {
        release(copies);
        return false;
    }
    for (uint32_t shown = 0; shown < count; ++shown) {
        uint32_t row = placeOf(shown), set = storedCopySet(store, row);
        if (set && set < copies.sets && !copies.kept[set]) {
            copies.kept[set] = storedText(store, row, 0);
            name(copies, copies.kept[set]);
        }
    }
    return true;
}

} // namespace

bool chooseExtraCopyRows(const RowStore& store, ShownPlace placeOf, uint32_t count,
                         uint8_t* chosen) {
    for (uint32_t shown = 0; shown < count; ++shown) chosen[shown] = 0;
    Copies copies = {};
    if (!findKeptCopies(store, placeOf, count, copies)) return false;
    const char *fileA, *fileB;
    // First the rows that pair the copy that stays with another copy, the first such row per copy.
    for (uint32_t shown = 0; shown < count; ++shown) {
        uint32_t set = setRow(store, placeOf, shown, copies, &fileA, &fileB);
        if (!set) continue;
        const char* kept = copies.kept[set];
        if (fileA == kept || fileB == kept)
            chosen[shown] = name(copies, fileA == kept ? fileB : fileA);
    }
    // Then, for a copy still unnamed, a row of its set that names it.
    for (uint32_t shown = 0; shown < count; ++shown) {
        if (!setRow(store, placeOf, shown, copies, &fileA, &fileB)) continue;
        bool newA = name(copies, fileA), newB = name(copies, fileB);
        if (newA || newB) chosen[shown] = 1;
    }
    release(copies);
    return true;
}

bool listExtraCopies(const RowStore& store, ShownPlace placeOf, uint32_t count,
                     const uint8_t* selected, void (*take)(void* context, const char* path),
                     void* context) {
    Copies copies = {};
    if (!findKeptCopies(store, placeOf, count, copies)) return false;
    const char *fileA, *fileB;
    for (uint32_t shown = 0; shown < count; ++shown) {
        if (!selected[shown] || !setRow(store, placeOf, shown, copies, &fileA, &fileB)) continue;
        for (const char* path : {fileA, fileB})
            if (name(copies, path)) take(context, path);
    }
    release(copies);
    return true;
}
