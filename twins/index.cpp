// The folder search's index of equal segments: the hashes of each window grouped by offset, the
// segments each pair shares counted, and the bound that rules a pair out unread.
//
// Why the index is exact: a pair with smaller size S and larger L reaches the threshold t only
// when its mismatches m below S are at most S - ceil(t × L / 100). Cut both files into aligned
// segments of g bytes; each mismatch spoils at most one segment, so such a pair has at least
// floor(S / g) - m segments equal at the same offset. Equal segments have equal hashes, so
// grouping the files by (offset, hash) finds every such segment (a collision only adds some).
// A group of few files counts one for each of its pairs; a group of many (runs of zeros, shared
// headers) counts one for each of its files instead, which can only overstate a pair's count by
// at most the smaller of its two such counts. A pair whose bound is out of reach is no twin.
// Every count is 64-bit or bounded by what it counts: a pair's count of 32 bits is consulted
// only for files of fewer than 2^32 segments.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/limits.h"
#include "twins/index.h"
#include "twins/threshold.h"

namespace {

constexpr uint32_t FrequentFrom = 9; // a group of this many files is counted per file
constexpr uint32_t NoRow = 0xFFFFFFFF;
constexpr uint64_t LeastTable = 4096; // entries of the smallest table of pairs
constexpr uint64_t TablePerFile = 64; // entries per file: pairs that share segments are few

uint64_t pairPlace(uint32_t first, uint32_t second) { // first < second
    return uint64_t(second) * (second - 1) / 2 + first;
}

// A block written once before the workers share it: a zero-filled block is often the system's
// shared zero page until written, and a page first read and then written by one of many
// threads costs a flush on every core.
uint8_t* obtainWritten(uint64_t bytes) {
    uint8_t* block = obtainBytes(bytes);
    if (block) std::memset(block, 0, bytes);
    return block;
}

uint64_t tableEntries(uint32_t count) {
    uint64_t entries = 16;
    while (entries < 2 * uint64_t(count) + 2) entries *= 2;
    return entries;
}

// Words of each bitmap of `seen` for `rows` rows, a power of two: 32 bits per row while both
// bitmaps fit the core's first cache (4,096 rows), so that few rows that share no hash pass the
// bits; 16 KiB each up to 16,384 rows; and 8 bits per row past that, so that their random
// updates stay in its second cache.
uint64_t bitmapWords(uint32_t rows) {
    constexpr uint64_t FirstCacheWords = 2048; // 16 KiB per bitmap
    uint64_t words = 1;
    while (words * 64 < 8 * uint64_t(rows) ||
           (words < FirstCacheWords && words * 64 < 32 * uint64_t(rows)))
        words *= 2;
    return words;
}

// Adds the row to the group of its hash in the first `mask` + 1 entries of the table.
void insert(GroupScratch& scratch, uint32_t mask, uint32_t hash, uint32_t row,
            uint32_t* groupCount) {
    uint32_t at = hash & mask;
    while (scratch.table[at].stamp == scratch.stamp && scratch.table[at].hash != hash)
        at = (at + 1) & mask;
    Entry& entry = scratch.table[at];
    if (entry.stamp != scratch.stamp) {
        entry = {scratch.stamp, hash, row, 1};
        scratch.chain[row] = NoRow;
        return;
    }
    scratch.chain[row] = entry.head;
    entry.head = row;
    if (++entry.count == 2) scratch.groups[(*groupCount)++] = at;
}

void addPending(TwinFolder& twins, GroupScratch& scratch, uint32_t first, uint32_t second) {
    PendingShare& pending = scratch.pending[(first * 31 + second) & (PendingShares - 1)];
    if (pending.count && (pending.first != first || pending.second != second)) {
        addShared(twins.shared, pending.first, pending.second, pending.count);
        pending.count = 0;
    }
    if (pending.count++ == 0) pending.first = first, pending.second = second;
}

// A group of few files adds one to each of its pairs; a larger one one to each of its files.
void settleGroup(TwinFolder& twins, const Window& window, GroupScratch& scratch,
                 const Entry& entry) {
    if (entry.count >= FrequentFrom) {
        for (uint32_t row = entry.head; row != NoRow; row = scratch.chain[row])
            ++scratch.frequent[window.rowPlace[row]];
        return;
    }
    uint32_t members[FrequentFrom], count = 0;
    for (uint32_t row = entry.head; row != NoRow && count < entry.count; row = scratch.chain[row]) {
        members[count] = window.rowPlace[row];
        std::atomic_ref<bool> paired(twins.files[members[count++]].paired);
        if (!paired.load(std::memory_order_relaxed)) paired.store(true, std::memory_order_relaxed);
    }
    for (uint32_t one = 0; one < count; ++one)
        for (uint32_t other = one + 1; other < count; ++other)
            addPending(twins, scratch, std::min(members[one], members[other]),
                       std::max(members[one], members[other]));
}

// Where the table's probes for `key` start: the high bits of a multiplicative hash.
uint64_t firstEntry(const PairCounts& counts, uint64_t key) {
    return (key * 0x9E3779B97F4A7C15ull) >> counts.shift;
}

// Marks in bits which hashes at `slot` two of the first `rows` rows may share, and gathers those
// rows; returns how many. Rows are longest first, so the rows that reach the slot are the first
// ones, unless a read that stopped short (`Cut`) left a row with fewer segments than planned.
template <bool Cut>
uint32_t gatherCandidates(const Window& window, GroupScratch& scratch, uint32_t slot,
                          uint32_t rows) {
    uint64_t words = bitmapWords(rows), bitMask = words * 64 - 1;
    uint64_t *once = scratch.seen, *twice = scratch.seen + words;
    std::memset(scratch.seen, 0, words * 16);
    const uint32_t* hashes = hashAt(window, 0, slot);
    for (uint32_t row = 0; row < rows; ++row) {
        if (Cut && window.rowSegments[row] <= slot) continue;
        uint64_t bit = hashes[uint64_t(row) * TileSlots] & bitMask, word = bit / 64;
        uint64_t flag = uint64_t(1) << (bit % 64);
        twice[word] |= once[word] & flag;
        once[word] |= flag;
    }
    uint32_t candidates = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        if (Cut && window.rowSegments[row] <= slot) continue;
        uint64_t bit = hashes[uint64_t(row) * TileSlots] & bitMask;
        scratch.candidates[candidates] = row;
        candidates += (twice[bit / 64] >> (bit % 64)) & 1;
    }
    return candidates;
}

} // namespace

uint32_t segmentFor(uint32_t threshold) {
    uint32_t missing = MostThreshold - threshold;
    for (uint32_t segment = 64; segment >= 8; segment /= 2)
        if (segment * missing <= 80) return segment;
    return 0;
}

uint64_t groupScratchBytes(uint32_t count) {
    return bitmapWords(count) * 16 + tableEntries(count) * sizeof(Entry) + uint64_t(count) * 8 +
           (uint64_t(count) / 2 + 1) * 4 + uint64_t(count) * 8 +
           PendingShares * sizeof(PendingShare);
}

void flushShared(TwinFolder& twins, GroupScratch& scratch) {
    for (uint32_t at = 0; at < PendingShares; ++at) {
        PendingShare& pending = scratch.pending[at];
        if (pending.count) addShared(twins.shared, pending.first, pending.second, pending.count);
        pending.count = 0;
    }
}

bool obtainGroupScratch(GroupScratch& scratch, uint32_t count) {
    scratch.tableSize = uint32_t(tableEntries(count));
    scratch.stamp = 0;
    scratch.seen = reinterpret_cast<uint64_t*>(obtainWritten(bitmapWords(count) * 16));
    // Only as much of the table as a slot's candidates need is ever touched, and only the pages
    // touched take memory: unwritten, a table for 1,000,000 files costs 96 MiB per worker.
    scratch.table =
        reinterpret_cast<Entry*>(obtainBytes(uint64_t(scratch.tableSize) * sizeof(Entry)));
    // One worker's alone, and each entry written before it is read (frequent's by the increment
    // itself): unwritten, only the pages of the rows that meet in the table take memory, few
    // beside a folder's files, where written they took 18 bytes a file on every worker.
    scratch.chain = reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(count) * 4));
    scratch.candidates = reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(count) * 4));
    scratch.groups = reinterpret_cast<uint32_t*>(obtainBytes((uint64_t(count) / 2 + 1) * 4));
    scratch.frequent = reinterpret_cast<uint64_t*>(obtainBytes(uint64_t(count) * 8));
    scratch.pending =
        reinterpret_cast<PendingShare*>(obtainWritten(PendingShares * sizeof(PendingShare)));
    return scratch.seen && scratch.table && scratch.chain && scratch.candidates && scratch.groups &&
           scratch.frequent && scratch.pending;
}

void releaseGroupScratch(GroupScratch& scratch) {
    for (void* block : {static_cast<void*>(scratch.seen), static_cast<void*>(scratch.table),
                        static_cast<void*>(scratch.chain), static_cast<void*>(scratch.candidates),
                        static_cast<void*>(scratch.groups), static_cast<void*>(scratch.frequent),
                        static_cast<void*>(scratch.pending)})
        releaseBytes(block);
    scratch = {};
}

// Nearly every hash is one row's alone, so a first pass marks in bits which hashes two rows may
// share, and only those rows meet in the table, in as much of it as they need.
void groupSlot(TwinFolder& twins, const Window& window, GroupScratch& scratch, uint32_t slot) {
    uint32_t rows = window.tileRows[slot / TileSlots];
    while (rows > 0 && window.rowSegments[rows - 1] <= slot) --rows;
    if (rows < 2) return;
    uint32_t candidates = window.cut ? gatherCandidates<true>(window, scratch, slot, rows)
                                     : gatherCandidates<false>(window, scratch, slot, rows);
    if (candidates < 2) return;
    ++scratch.stamp;
    uint32_t groupCount = 0;
    uint32_t mask = std::min(scratch.tableSize, std::bit_ceil(2 * candidates)) - 1;
    const uint32_t* hashes = hashAt(window, 0, slot);
    for (uint32_t at = 0; at < candidates; ++at) {
        uint32_t row = scratch.candidates[at];
        insert(scratch, mask, hashes[uint64_t(row) * TileSlots], row, &groupCount);
    }
    for (uint32_t group = 0; group < groupCount; ++group)
        settleGroup(twins, window, scratch, scratch.table[scratch.groups[group]]);
}

uint64_t obtainPairCounts(TwinFolder& twins, uint64_t bound, uint64_t forcedTable) {
    PairCounts& counts = twins.shared;
    counts = {};
    uint64_t count = twins.count;
    // The pairs that share a rare segment are few beside all pairs: a table of them, as large as
    // the folder suggests and the bound allows. One count per pair would take memory that jumps
    // with the square of the files.
    uint64_t least = forcedTable ? std::bit_ceil(std::max<uint64_t>(forcedTable, 16)) : LeastTable;
    uint64_t wanted = forcedTable ? forcedTable : std::max(LeastTable, count * TablePerFile);
    for (counts.capacity = least, counts.shift = 64 - std::countr_zero(least);
         counts.capacity < wanted && counts.capacity * 2 * 12 <= bound / 4; --counts.shift)
        counts.capacity *= 2;
    if (counts.capacity * 12 > bound / 4) return counts = {}, 0;
    // Unwritten: the pairs met are few beside the entries, and only the pages they touch count.
    counts.keys = reinterpret_cast<uint64_t*>(obtainBytes(counts.capacity * 8));
    counts.counts = reinterpret_cast<uint32_t*>(obtainBytes(counts.capacity * 4));
    if (counts.keys && counts.counts) return counts.capacity * 12;
    releasePairCounts(counts);
    return 0;
}

namespace {

// The places of the pair whose place (pairPlace) is `pair`.
void placesOf(uint64_t pair, uint32_t* first, uint32_t* second) {
    uint64_t larger = uint64_t((1 + std::sqrt(1 + 8.0 * double(pair))) / 2);
    while (larger * (larger - 1) / 2 > pair) --larger; // the square root in doubles may be off
    while ((larger + 1) * larger / 2 <= pair) ++larger;
    *second = uint32_t(larger);
    *first = uint32_t(pair - larger * (larger - 1) / 2);
}

} // namespace

void listPairsMet(TwinFolder& twins) {
    PairCounts& counts = twins.shared;
    if (!counts.keys || counts.overflowed) return;
    counts.metAt = reinterpret_cast<uint32_t*>(obtainBytes((uint64_t(twins.count) + 1) * 4));
    if (!counts.metAt) return;
    uint32_t first, second;
    for (uint64_t at = 0; at < counts.capacity; ++at) // each file's count, after its start
        if (counts.keys[at]) {
            placesOf(counts.keys[at] - 1, &first, &second);
            ++counts.metAt[first + 1], ++counts.metAt[second + 1];
        }
    for (uint32_t place = 0; place < twins.count; ++place)
        counts.metAt[place + 1] += counts.metAt[place];
    counts.met = reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(counts.metAt[twins.count]) * 4));
    if (!counts.met) {
        releaseBytes(counts.metAt);
        counts.metAt = nullptr;
        return;
    }
    for (uint64_t at = 0; at < counts.capacity; ++at) // each file's places, moving its start on
        if (counts.keys[at]) {
            placesOf(counts.keys[at] - 1, &first, &second);
            counts.met[counts.metAt[first]++] = second;
            counts.met[counts.metAt[second]++] = first;
        }
    for (uint32_t place = twins.count; place > 0; --place) // the starts back where they were
        counts.metAt[place] = counts.metAt[place - 1];
    counts.metAt[0] = 0;
    for (uint32_t place = 0; place < twins.count; ++place)
        std::sort(counts.met + counts.metAt[place], counts.met + counts.metAt[place + 1]);
}

void releasePairCounts(PairCounts& counts) {
    releaseBytes(counts.keys);
    releaseBytes(counts.counts);
    releaseBytes(counts.metAt);
    releaseBytes(counts.met);
    counts = {};
}

void addShared(PairCounts& counts, uint32_t first, uint32_t second, uint32_t by) {
    uint64_t pair = pairPlace(first, second);
    std::atomic_ref<bool> overflowed(counts.overflowed);
    if (overflowed.load(std::memory_order_relaxed)) return;
    uint64_t key = pair + 1, mask = counts.capacity - 1;
    for (uint64_t at = firstEntry(counts, key);; at = (at + 1) & mask) {
        uint64_t held = std::atomic_ref<uint64_t>(counts.keys[at]).load(std::memory_order_relaxed);
        if (held == 0) {
            if (std::atomic_ref<uint64_t>(counts.used).fetch_add(1) >= counts.capacity / 4 * 3)
                return overflowed.store(true, std::memory_order_relaxed);
            if (!std::atomic_ref<uint64_t>(counts.keys[at]).compare_exchange_strong(held, key))
                std::atomic_ref<uint64_t>(counts.used).fetch_sub(1); // another pair took it
        }
        if (held == 0 || held == key) {
            std::atomic_ref<uint32_t>(counts.counts[at]).fetch_add(by, std::memory_order_relaxed);
            return;
        }
    }
}

bool sharedSegments(const PairCounts& counts, uint32_t first, uint32_t second, uint64_t* shared) {
    uint64_t pair = pairPlace(first, second);
    if (counts.overflowed) return false;
    uint64_t key = pair + 1, mask = counts.capacity - 1;
    for (uint64_t at = firstEntry(counts, key);; at = (at + 1) & mask) {
        if (counts.keys[at] == key) return *shared = counts.counts[at], true;
        if (counts.keys[at] == 0) return *shared = 0, true;
    }
}

bool indexMayPair(const TwinFolder& twins, const TwinFile& file) {
    if (!twins.segment || file.paired) return true;
    // Sharing no segment with a few files, it has only its frequent ones, and a partner of its own
    // size needs the fewest equal segments of any: floor(S / g) - (S - ceil(t × S / 100)). A
    // partner of size T needs floor(min / g) - min + ceil(t × max / 100), where S - floor(S / g)
    // never falls as S grows: a smaller T needs at least as many, a larger T as many and more, and
    // where the bound says nothing for some partner it says nothing for one of the file's size.
    uint64_t segments = file.size / twins.segment;
    uint64_t allowed = allowance(twins.threshold, file.size);
    return segments <= allowed || file.frequent >= segments - allowed;
}

bool indexNamesPartners(const TwinFolder& twins, const TwinFile& file) {
    if (!twins.segment || !twins.shared.metAt || twins.anyMisread ||
        file.size / twins.segment > UINT32_MAX)
        return false;
    // A pair the table never met shares no segment but frequent ones, of which the file has
    // fewer than a partner of its own size needs: it falls short wherever the bound says
    // something, and it says something for every partner when it does for one of the file's own
    // size, which needs the fewest (see indexMayPair).
    uint64_t segments = file.size / twins.segment;
    uint64_t allowed = allowance(twins.threshold, file.size);
    return segments > allowed && file.frequent < segments - allowed;
}

bool indexAllows(const TwinFolder& twins, uint32_t first, uint32_t second) {
    const TwinFile& a = twins.files[first];
    const TwinFile& b = twins.files[second];
    if (!twins.segment) return true;
    uint64_t smaller = std::min(a.size, b.size), larger = std::max(a.size, b.size);
    if (smaller / twins.segment > UINT32_MAX) return true; // more segments than a count holds
    uint64_t allowed = 0;
    if (!allowance(twins.threshold, smaller, larger, &allowed)) return true; // the sizes decide
    uint64_t segments = smaller / twins.segment;
    if (segments <= allowed) return true; // the bound says nothing
    uint64_t shared = 0;
    if (!sharedSegments(twins.shared, first, second, &shared)) return true;
    return shared + std::min(a.frequent, b.frequent) >= segments - allowed;
}
