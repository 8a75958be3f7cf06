// The folder search's one read of every file, shared among the workers: each file is opened
// once per window of offsets and read there in order, which gives its size and identity from the
// open file, finds the files that cannot be compared, and indexes the file's aligned segments.
//
// Why the index is exact: a pair with smaller size S and larger L reaches the threshold t only
// when its mismatches m below S are at most S - ceil(t × L / 100). Cut both files into aligned
// segments of g bytes; each mismatch spoils at most one segment, so such a pair has at least
// floor(S / g) - m segments equal at the same offset. Equal segments have equal hashes, so
// grouping the files by (offset, hash) finds every such segment (a collision only adds some).
// A group of few files counts one for each of its pairs; a group of many (runs of zeros, shared
// headers) counts one for each of its files instead, which can only overstate a pair's count by
// at most the smaller of its two such counts. A pair whose bound is out of reach is no twin.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/text.h"
#include "twins/twins.h"

namespace {

constexpr uint32_t FrequentFrom = 9; // a group of this many files is counted per file
constexpr uint32_t BlockSlots = 16;  // segment offsets a worker groups in one go: a cache line
constexpr uint32_t NoRow = 0xFFFFFFFF;
// The hashes of one window: more memory buys fewer passes over the folder, whose cost is small
// beside the reads, while fresh memory costs page faults on every core. A few files get windows
// of WindowSlots offsets, in less memory; many files share the most.
constexpr uint64_t WindowHashes = uint64_t(64) << 20;
constexpr uint64_t WindowSlots = 16384;

// The largest segment that leaves a twin pair at least a fifth of its segments equal; none
// below a threshold of 90, where pairs keep the pairwise checks alone.
uint32_t segmentFor(uint32_t threshold) {
    uint32_t missing = 100 - std::min(threshold, 100u);
    for (uint32_t segment = 64; segment >= 8; segment /= 2)
        if (segment * missing <= 80) return segment;
    return 0;
}

uint64_t pairPlace(uint32_t first, uint32_t second) { // first < second
    return uint64_t(second) * (second - 1) / 2 + first;
}

// One hash of the group-finding table; `stamp` names the offset it belongs to, so that the table
// is reused from offset to offset without being cleared.
struct Entry {
    uint32_t stamp, hash, head, count;
};

// What one worker reads into and groups with.
struct Scratch {
    uint8_t* block;   // a read's bytes: the search's own block for worker 0, a block of its own for
                      // the others
    uint64_t* seen;   // per bit of a hash, whether one row and whether two rows have it
    Entry* table;     // the hashes that two rows may share, tableSize entries
    uint32_t* chain;  // per row, the next row of the same group
    uint32_t* groups; // the entries that reached two rows
    uint32_t* frequent; // per place, segments counted per file
    uint32_t stamp;
};

struct Reading {
    TwinFolder* twins;
    const char* prefix;
    uint32_t workers;
    uint32_t tableSize;   // a power of two, at least twice the files: probes always end
    uint64_t bitmapWords; // words of each bitmap of `seen`: 8 bits per file or more
    bool sizing;          // the pass that only opens each file for its size and identity
    Scratch scratch[MostWorkers];
    uint64_t from, to;     // the window's offsets
    uint32_t slots;        // segments per window
    uint32_t* hashes;      // per row, `slots` hashes, in tiles (hashAt)
    uint32_t* rowPlace;    // per row, the place of its file
    uint32_t* rowSegments; // per row, its segments read in the window
    std::atomic<uint32_t> nextItem;
    std::atomic<uint32_t> rows;
    std::atomic<uint64_t> bytesRead;
    uint64_t bytesListed;
    uint32_t progressShare;
};

uint64_t wordAt(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The hashes of a window are kept in tiles of BlockSlots offsets, a tile holding each row's
// hashes at those offsets side by side: a row writes a whole cache line at a time, and the
// grouping of one tile reads the tile from start to end.
uint32_t* hashAt(const Reading& reading, uint32_t row, uint64_t slot) {
    return reading.hashes + ((slot / BlockSlots) * reading.twins->count + row) * BlockSlots +
           slot % BlockSlots;
}

void hashSegments(const Reading& reading, const uint8_t* bytes, uint64_t count, uint32_t row,
                  uint64_t firstSlot) {
    uint32_t segment = reading.twins->segment;
    for (uint64_t at = 0; at < count; ++at, bytes += segment) {
        uint64_t hash = 0;
        for (uint32_t word = 0; word < segment; word += 8)
            hash = ((hash ^ wordAt(bytes + word)) * 0x9E3779B97F4A7C15ull) ^ (hash >> 29);
        *hashAt(reading, row, firstSlot + at) = uint32_t(hash >> 32);
    }
}

void refuse(TwinFile& file, Uncompared why) {
    file.uncompared = why;
    file.unusable = true;
}

void showProgress(Reading& reading, uint64_t count) {
    uint64_t read = std::min(reading.bytesRead += count, reading.bytesListed);
    RunControl& control = *reading.twins->control;
    control.bytesDone = read;
    control.bytesTotal = reading.bytesListed;
    // A search that reads its folder in several windows counts each window's bytes from its own
    // start; the strip keeps what it showed rather than moving back.
    uint32_t percent =
        uint32_t(read * reading.progressShare / std::max<uint64_t>(1, reading.bytesListed));
    if (percent > control.progressPercent) control.progressPercent = percent;
}

// The first open of a file gives its size and identity.
void sizeFile(TwinFile& file, FileHandle handle) {
    uint64_t size = 0;
    if (!fileLayer.fileSize(handle, &size)) return refuse(file, NotRead);
    file.size = size;
    file.identified = fileLayer.identify(handle, &file.identity);
    if (size == 0)
        file.unusable = true; // emptied since the listing: no comparison, no fault
    else if (!comparableSize(size))
        refuse(file, SizeRefused);
}

// Every later open checks the size and finds the window's first byte.
bool takeSize(Reading& reading, TwinFile& file, FileHandle handle) {
    uint64_t size = 0;
    if (!fileLayer.fileSize(handle, &size)) return refuse(file, NotRead), false;
    file.changed = size != file.size; // judged by reading, outside the index
    if (!file.changed && reading.from && !fileLayer.seekTo(handle, reading.from))
        refuse(file, NotRead);
    return !file.changed && !file.unusable;
}

// Reads the window's bytes of the open file at `place`, hashing its whole segments into a row.
void readOpenFile(Reading& reading, Scratch& scratch, uint32_t place, FileHandle handle,
                  bool lead) {
    TwinFolder& twins = *reading.twins;
    TwinFile& file = twins.files[place];
    if (!takeSize(reading, file, handle)) return;
    uint64_t end = std::min(file.size, reading.to);
    uint32_t segment = twins.segment;
    uint64_t segments = segment ? end / segment - reading.from / segment : 0;
    uint32_t row = segments ? reading.rows++ : NoRow;
    if (row != NoRow) reading.rowPlace[row] = place;
    for (uint64_t at = reading.from; at < end && !stopAsked(*reading.twins);) {
        uint32_t count = uint32_t(std::min<uint64_t>(BlockSize, end - at));
        if (fileLayer.readBytes(handle, scratch.block, count) != int64_t(count))
            return refuse(file, NotRead);
        if (row != NoRow)
            hashSegments(reading, scratch.block, count / segment, row,
                         (at - reading.from) / segment);
        at += count;
        if (lead)
            showProgress(reading, count);
        else
            reading.bytesRead += count;
    }
    if (row != NoRow && !stopAsked(*reading.twins)) reading.rowSegments[row] = uint32_t(segments);
}

void readFile(Reading& reading, Scratch& scratch, uint32_t place, bool lead) {
    TwinFolder& twins = *reading.twins;
    TwinFile& file = twins.files[place];
    if (file.unusable || file.changed || file.alone || file.size <= reading.from) return;
    char path[TextSize];
    if (!joinTexts(path, reading.prefix, nameOf(twins, place))) return refuse(file, PathTooLong);
    if (lead) copyText(nameOf(twins, place), twins.control->currentName);
    FileHandle handle = fileLayer.openForReading(path);
    if (!handle) return refuse(file, NotOpened);
    if (reading.sizing)
        sizeFile(file, handle);
    else
        readOpenFile(reading, scratch, place, handle, lead);
    fileLayer.closeFile(handle);
}

void readWork(void* context, uint32_t worker) {
    Reading& reading = *static_cast<Reading*>(context);
    Scratch& scratch = reading.scratch[worker];
    if (!scratch.block) return;
    for (uint32_t place;
         !stopAsked(*reading.twins) && (place = reading.nextItem++) < reading.twins->count;)
        readFile(reading, scratch, place, worker == 0);
}

void insert(Reading& reading, Scratch& scratch, uint32_t stamp, uint32_t hash, uint32_t row,
            uint32_t* groupCount) {
    uint32_t mask = reading.tableSize - 1, at = hash & mask;
    while (scratch.table[at].stamp == stamp && scratch.table[at].hash != hash) at = (at + 1) & mask;
    Entry& entry = scratch.table[at];
    if (entry.stamp != stamp) {
        entry = {stamp, hash, row, 1};
        scratch.chain[row] = NoRow;
        return;
    }
    scratch.chain[row] = entry.head;
    entry.head = row;
    if (++entry.count == 2) scratch.groups[(*groupCount)++] = at;
}

// A group of few files adds one to each of its pairs; a larger one one to each of its files.
void settleGroup(Reading& reading, Scratch& scratch, const Entry& entry) {
    if (entry.count >= FrequentFrom) {
        for (uint32_t row = entry.head; row != NoRow; row = scratch.chain[row])
            ++scratch.frequent[reading.rowPlace[row]];
        return;
    }
    uint32_t members[FrequentFrom], count = 0;
    for (uint32_t row = entry.head; row != NoRow; row = scratch.chain[row]) {
        members[count] = reading.rowPlace[row];
        std::atomic_ref<bool>(reading.twins->files[members[count++]].paired)
            .store(true, std::memory_order_relaxed);
    }
    for (uint32_t one = 0; one < count; ++one)
        for (uint32_t other = one + 1; other < count; ++other) {
            uint64_t pair = pairPlace(std::min(members[one], members[other]),
                                      std::max(members[one], members[other]));
            std::atomic_ref<uint32_t>(reading.twins->shared[pair])
                .fetch_add(1, std::memory_order_relaxed);
        }
}

// Groups the rows by their hash at one offset. Nearly every hash is one row's alone, so a first
// pass marks in bits which hashes two rows may share, and only those rows meet in the table.
void groupSlot(Reading& reading, Scratch& scratch, uint32_t slot) {
    uint64_t words = reading.bitmapWords, bitMask = words * 64 - 1;
    uint64_t *once = scratch.seen, *twice = scratch.seen + words;
    std::memset(scratch.seen, 0, words * 16);
    uint32_t rows = reading.rows;
    const uint32_t* hashes = hashAt(reading, 0, slot);
    for (uint32_t row = 0; row < rows; ++row) {
        if (reading.rowSegments[row] <= slot) continue;
        uint64_t bit = hashes[uint64_t(row) * BlockSlots] & bitMask, word = bit / 64;
        uint64_t flag = uint64_t(1) << (bit % 64);
        twice[word] |= once[word] & flag;
        once[word] |= flag;
    }
    if (++scratch.stamp == 0) ++scratch.stamp; // 0 marks an entry never used
    uint32_t groupCount = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        if (reading.rowSegments[row] <= slot) continue;
        uint32_t hash = hashes[uint64_t(row) * BlockSlots];
        uint64_t bit = hash & bitMask;
        if (twice[bit / 64] & (uint64_t(1) << (bit % 64)))
            insert(reading, scratch, scratch.stamp, hash, row, &groupCount);
    }
    for (uint32_t group = 0; group < groupCount; ++group)
        settleGroup(reading, scratch, scratch.table[scratch.groups[group]]);
}

void groupWork(void* context, uint32_t worker) {
    Reading& reading = *static_cast<Reading*>(context);
    Scratch& scratch = reading.scratch[worker];
    if (!scratch.table) return;
    for (uint32_t item; !stopAsked(*reading.twins) &&
                        uint64_t(item = reading.nextItem++) * BlockSlots < reading.slots;)
        for (uint32_t slot = item * BlockSlots;
             slot < std::min<uint64_t>(reading.slots, uint64_t(item + 1) * BlockSlots); ++slot)
            groupSlot(reading, scratch, slot);
}

// A block written once before the workers share it: a zero-filled block is often the system's
// shared zero page until written, and a page first read and then written by one of many
// threads costs a flush on every core.
uint8_t* obtainWritten(uint64_t bytes) {
    uint8_t* block = obtainBytes(bytes);
    if (block) std::memset(block, 0, bytes);
    return block;
}

uint64_t scratchBytes(const Reading& reading) {
    uint64_t count = reading.twins->count;
    return reading.bitmapWords * 16 + uint64_t(reading.tableSize) * sizeof(Entry) + count * 4 +
           (count / 2 + 1) * 4 + count * 4;
}

bool obtainScratch(Reading& reading, Scratch& scratch) {
    uint64_t count = reading.twins->count;
    scratch.seen = reinterpret_cast<uint64_t*>(obtainWritten(reading.bitmapWords * 16));
    scratch.table =
        reinterpret_cast<Entry*>(obtainWritten(uint64_t(reading.tableSize) * sizeof(Entry)));
    scratch.chain = reinterpret_cast<uint32_t*>(obtainWritten(count * 4));
    scratch.groups = reinterpret_cast<uint32_t*>(obtainWritten((count / 2 + 1) * 4));
    scratch.frequent = reinterpret_cast<uint32_t*>(obtainWritten(count * 4));
    return scratch.seen && scratch.table && scratch.chain && scratch.groups && scratch.frequent;
}

void releaseTables(Scratch& scratch) {
    for (void* block : {static_cast<void*>(scratch.seen), static_cast<void*>(scratch.table),
                        static_cast<void*>(scratch.chain), static_cast<void*>(scratch.groups),
                        static_cast<void*>(scratch.frequent)})
        releaseBytes(block);
    scratch.seen = nullptr;
    scratch.table = nullptr;
    scratch.chain = scratch.groups = scratch.frequent = nullptr;
}

// Marks the files that no other file's size allows as a partner: their pairs all fall short
// unread, so they are opened for their size but never read.
void markAlone(TwinFolder& twins, uint32_t* bySize) {
    uint32_t sorted = 0;
    for (uint32_t place = 0; place < twins.count; ++place)
        if (!twins.files[place].unusable) bySize[sorted++] = place;
    std::sort(bySize, bySize + sorted,
              [&](uint32_t a, uint32_t b) { return twins.files[a].size < twins.files[b].size; });
    uint64_t threshold = std::max(twins.threshold, 1u); // at 0 every pair stands
    for (uint32_t at = 0; at < sorted && twins.threshold; ++at) {
        uint64_t size = twins.files[bySize[at]].size;
        uint64_t least = twins.equalSizesOnly ? size : thresholdPart(uint32_t(threshold), size);
        uint64_t most = twins.equalSizesOnly ? size : largestPartner(uint32_t(threshold), size);
        bool below = at > 0 && twins.files[bySize[at - 1]].size >= least;
        bool above = at + 1 < sorted && twins.files[bySize[at + 1]].size <= most;
        twins.files[bySize[at]].alone = !below && !above;
    }
}

uint64_t largestSize(const TwinFolder& twins) {
    uint64_t largest = 0;
    for (uint32_t place = 0; place < twins.count; ++place)
        if (!twins.files[place].unusable && !twins.files[place].changed &&
            !twins.files[place].alone)
            largest = std::max(largest, twins.files[place].size);
    return largest;
}

// Sets up the index within `bound` bytes: the pair counts, the rows of one window and each
// worker's tables. Without the memory for them the folder is read without an index.
uint64_t planIndex(Reading& reading, const SearchLimits& limits, uint64_t bound) {
    TwinFolder& twins = *reading.twins;
    uint64_t count = twins.count, segment = twins.segment;
    while (reading.tableSize < 2 * count + 2) reading.tableSize *= 2;
    for (reading.bitmapWords = 8; reading.bitmapWords * 64 < 8 * count;) reading.bitmapWords *= 2;
    uint64_t fixed =
        count * (count - 1) / 2 * 4 + count * 8 + reading.workers * scratchBytes(reading);
    if (fixed >= bound) return 0;
    uint64_t slots = std::min({bound - fixed, WindowHashes, WindowSlots * count * 4}) / (count * 4);
    uint64_t needed = largestSize(twins) / segment + 1;
    if (limits.windowBytes)
        slots = std::max<uint64_t>(1, limits.windowBytes / segment);
    else if (slots < BlockSlots)
        return 0;
    slots = std::min({slots, needed, BlockLimit / (count * 4) - BlockSlots});
    twins.shared = reinterpret_cast<uint32_t*>(obtainWritten(count * (count - 1) / 2 * 4));
    reading.rowPlace = reinterpret_cast<uint32_t*>(obtainBytes(count * 4));
    reading.rowSegments = reinterpret_cast<uint32_t*>(obtainBytes(count * 4));
    // A 32-bit process may find no gap for one large block: narrower windows take smaller ones.
    auto tiled = [](uint64_t slots) { return (slots + BlockSlots - 1) / BlockSlots * BlockSlots; };
    while (!(reading.hashes = reinterpret_cast<uint32_t*>(obtainBytes(count * tiled(slots) * 4))) &&
           slots > BlockSlots)
        slots /= 2;
    bool all = twins.shared && reading.rowPlace && reading.rowSegments && reading.hashes;
    for (uint32_t worker = 0; all && worker < reading.workers; ++worker)
        all = obtainScratch(reading, reading.scratch[worker]);
    reading.slots = uint32_t(slots);
    return all ? fixed + count * tiled(slots) * 4 : 0;
}

void releaseIndex(Reading& reading, bool keepCounts) {
    for (void* block : {static_cast<void*>(reading.hashes), static_cast<void*>(reading.rowPlace),
                        static_cast<void*>(reading.rowSegments)})
        releaseBytes(block);
    reading.hashes = reading.rowPlace = reading.rowSegments = nullptr;
    if (!keepCounts) {
        releaseBytes(reading.twins->shared);
        reading.twins->shared = nullptr;
        reading.twins->segment = 0;
    }
}

// One pass over the folder for the window in `reading`, then the grouping of its segments.
void readWindow(Reading& reading) {
    reading.nextItem = 0;
    reading.rows = 0;
    onWorkers(reading.workers, readWork, &reading);
    if (!reading.twins->segment || reading.rows == 0 || stopAsked(*reading.twins)) return;
    reading.nextItem = 0;
    onWorkers(reading.workers, groupWork, &reading);
}

} // namespace

uint64_t readFolder(TwinFolder& twins, const char* prefix, const SearchLimits& limits,
                    uint64_t indexBound, uint32_t progressShare, uint8_t* leadBlock) {
    Reading reading{};
    reading.twins = &twins;
    reading.prefix = prefix;
    reading.workers = limits.workers;
    reading.tableSize = 16;
    reading.progressShare = progressShare;
    reading.scratch[0].block = leadBlock;
    for (uint32_t worker = 1; worker < reading.workers; ++worker)
        reading.scratch[worker].block = fileLayer.obtainBlock(BufferSize);
    reading.sizing = true;
    onWorkers(reading.workers, readWork, &reading);
    reading.sizing = false;
    // The size order only lends its block here: the early checks make their own.
    if (uint32_t* bySize = reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(twins.count) * 4))) {
        markAlone(twins, bySize);
        releaseBytes(bySize);
    }
    for (uint32_t place = 0; place < twins.count; ++place)
        if (!twins.files[place].alone && !twins.files[place].unusable)
            reading.bytesListed += twins.files[place].size;
    twins.segment = twins.count >= 2 ? segmentFor(twins.threshold) : 0;
    uint64_t indexBytes = twins.segment ? planIndex(reading, limits, indexBound) : 0;
    if (!indexBytes) {
        for (uint32_t worker = 0; worker < reading.workers; ++worker)
            releaseTables(reading.scratch[worker]);
        releaseIndex(reading, false);
    }
    reading.from = 0;
    reading.to = twins.segment ? uint64_t(reading.slots) * twins.segment : UINT64_MAX;
    readWindow(reading);
    for (uint64_t largest = largestSize(twins);
         twins.segment && reading.to < largest && !stopAsked(twins);) {
        reading.from = reading.to;
        reading.to += uint64_t(reading.slots) * twins.segment;
        readWindow(reading);
    }
    for (uint32_t worker = 0; worker < reading.workers; ++worker) {
        Scratch& scratch = reading.scratch[worker];
        for (uint32_t place = 0; scratch.frequent && place < twins.count; ++place)
            twins.files[place].frequent += scratch.frequent[place];
        releaseTables(scratch);
        if (worker != 0) releaseBytes(scratch.block);
    }
    releaseIndex(reading, true);
    return twins.segment ? uint64_t(twins.count) * (twins.count - 1) / 2 * 4 : 0;
}

bool indexMayPair(const TwinFolder& twins, const TwinFile& file) {
    // Below this size the bound can say nothing for some partner (at every threshold indexed).
    constexpr uint64_t Unbounded = 512;
    if (!twins.segment || file.changed || file.paired || file.size < Unbounded) return true;
    // Sharing no segment with a few files, it has only its frequent ones, and a partner of its own
    // size needs the fewest equal segments of any: floor(S / g) - (S - ceil(t × S / 100)).
    int64_t needed = int64_t(file.size / twins.segment) -
                     (int64_t(file.size) - int64_t(thresholdPart(twins.threshold, file.size)));
    return needed <= 0 || file.frequent >= uint64_t(needed);
}

bool indexAllows(const TwinFolder& twins, uint32_t first, uint32_t second) {
    const TwinFile& a = twins.files[first];
    const TwinFile& b = twins.files[second];
    if (!twins.segment || a.changed || b.changed) return true;
    uint64_t smaller = std::min(a.size, b.size), larger = std::max(a.size, b.size);
    if (larger / twins.segment > UINT32_MAX) return true; // more segments than the counts hold
    int64_t allowed = int64_t(smaller) - int64_t(thresholdPart(twins.threshold, larger));
    int64_t needed = int64_t(smaller / twins.segment) - allowed;
    if (allowed < 0 || needed <= 0) return true; // the sizes decide, or the bound says nothing
    uint64_t equal =
        uint64_t(twins.shared[pairPlace(first, second)]) + std::min(a.frequent, b.frequent);
    return equal >= uint64_t(needed);
}
