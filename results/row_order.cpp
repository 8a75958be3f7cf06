// Ordering the rows shown by a column, for the header clicks: a permutation of their places, the
// rows themselves never move.
#include <algorithm>
#include <cstring>

#include "results/row_store.h"

namespace {

// Names compare A to Z without regard to the case of Latin letters, then byte by byte, so that
// no two names that differ compare equal.
int compareNames(const char* a, const char* b) {
    for (const char *x = a, *y = b;; ++x, ++y) {
        int left = *x >= 'A' && *x <= 'Z' ? *x + 32 : uint8_t(*x);
        int right = *y >= 'A' && *y <= 'Z' ? *y + 32 : uint8_t(*y);
        if (left != right) return left - right;
        if (*x == '\0') break;
    }
    return std::strcmp(a, b);
}

uint32_t percentOf(const RowStore& store, uint32_t row) {
    uint32_t percent = 0;
    for (const char* digit = storedText(store, row, 2); *digit >= '0' && *digit <= '9'; ++digit)
        percent = percent * 10 + uint32_t(*digit - '0');
    return percent;
}

// A run's length, or the Length cell of a row of texts that has one (the bytes past the shorter
// file), so that such a row takes its place among the runs.
uint64_t lengthOf(const RowStore& store, uint32_t row) {
    uint64_t length = storedRunLength(store, row);
    if (length != 0) return length;
    for (const char* digit = storedText(store, row, 1); *digit >= '0' && *digit <= '9'; ++digit)
        length = length * 10 + uint64_t(*digit - '0');
    return length;
}

// < 0 when row `a` comes before row `b` in the order `by` (before any reversal), 0 for a tie.
int64_t compareRows(const RowStore& store, RowOrder by, uint32_t a, uint32_t b) {
    switch (by) {
    case ByLength: {
        uint64_t lengthA = lengthOf(store, a), lengthB = lengthOf(store, b);
        return lengthA == lengthB ? 0 : lengthA > lengthB ? -1 : 1;
    }
    case ByPercent: return int64_t(percentOf(store, b)) - int64_t(percentOf(store, a));
    case BySet: { // rows in no set (0) after every set
        uint32_t setA = storedCopySet(store, a) - 1, setB = storedCopySet(store, b) - 1;
        return setA == setB ? 0 : setA < setB ? -1 : 1;
    }
    case BySize:
        return storedSize(store, a) == storedSize(store, b)  ? 0
               : storedSize(store, a) > storedSize(store, b) ? -1
                                                             : 1;
    case ByFileA:
    case ByFileB: {
        int first = by == ByFileA ? 0 : 1;
        int byFirst = compareNames(storedText(store, a, first), storedText(store, b, first));
        if (byFirst != 0) return byFirst;
        return compareNames(storedText(store, a, 1 - first), storedText(store, b, 1 - first));
    }
    default: return 0;
    }
}

} // namespace

void orderRows(const RowStore& store, RowOrder by, bool reversed, uint32_t* order, uint32_t count) {
    for (uint32_t place = 0; place < count; ++place) order[place] = place;
    if (by == FileOrder || count < 3) return;
    uint32_t first = store.shape == RunRows ? 1 : 0; // "Start"
    uint32_t last = count - 1;                       // the closing row
    std::stable_sort(order + first, order + last, [&](uint32_t a, uint32_t b) {
        int64_t compared = compareRows(store, by, a, b);
        return reversed ? compared > 0 : compared < 0;
    });
}
