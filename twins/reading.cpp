// The folder search's one read of every file, shared among the workers: each file is opened for
// its size and identity and, within the limit on open files, kept open through every window of
// offsets and on until its first bytes are taken; in each window it is read there, in order, which
// finds the files whose reads fail and hashes the file's aligned segments for the index. A
// window holds only the files that reach into it, and is as wide as memory allows for them, so the
// folder is read in few passes and each pass costs the bytes it reads.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/text.h"
#include "twins/index.h"
#include "twins/layer.h"
#include "twins/threshold.h"

namespace {

// The hashes of one window: more memory buys fewer passes over the folder, and each pass opens
// again every file past the descriptors the search may keep (a million files of 100 to 2,000
// bytes on four cores: 10.5 s at 64 MiB, 7.5 s at 128 MiB), while memory costs page faults once
// and stays in the peak.
constexpr uint64_t WindowHashes = uint64_t(128) << 20;
// The block of hashes is written once before the first window, a stretch per worker at a time:
// fresh pages that many threads write side by side (each row's hashes of a tile lie beside the
// other rows') fault again and again on one another's page-table locks.
constexpr uint64_t TouchStretch = uint64_t(1) << 20;
constexpr uint64_t TileBytes = TileSlots * 4;
constexpr uint64_t TileBookkeeping = 12; // a tile's entries of tileRows and tileStart
// The bytes of one read of a window: small enough that what the system copies in is still in the
// core's own cache when it is hashed, and a whole number of the largest segment.
constexpr uint32_t WindowRead = 128 << 10;
// The opens and closes of one process take one lock of the system (Linux's table of
// descriptors): past a few threads that mostly open small files, more threads only spin on it (a
// million files of 100 to 2,000 bytes on 15 cores: 83 processor seconds and 9.7 s on every
// worker, 22 and 7.6 s on four). A pass takes this many workers, and one more per ReadPerWorker
// it reads from each file it opens.
constexpr uint32_t OpeningWorkers = 4;
constexpr uint64_t ReadPerWorker = 4 << 10;

struct Reading {
    TwinFolder* twins;
    const char* prefix;
    WorkerPool* pool;
    bool sizing; // the pass that only opens each file for its size and identity
    uint8_t* blocks[MostWorkers];
    GroupScratch scratch[MostWorkers];
    Window window;
    uint64_t hashRoom;    // bytes of window.hashes and of a window's tile bookkeeping
    uint64_t forcedSlots; // slots of every window when the limits set them, else 0
    uint64_t countsBytes; // bytes of the pair counts
    uint32_t pairTable;   // entries of the table of pair counts the limits force, or 0
    bool fewPairs;        // the pairs cost less judged one by one than indexed: no index, no read
    std::atomic<uint32_t> nextItem;
    std::atomic<uint64_t> bytesRead;
    uint64_t bytesListed;
    uint32_t progressShare;
    std::atomic<uint32_t> filesSized; // by every worker, so that the lead's figures count them all
};

uint64_t wordAt(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Hashes `count` whole segments of `Segment` bytes into consecutive hashes. The segment's size is
// known to the compiler, so the loop over its words unrolls; segments are independent of one
// another, so their products overlap.
template <uint32_t Segment> void hashRun(const uint8_t* bytes, uint64_t count, uint32_t* into) {
    for (uint64_t at = 0; at < count; ++at, bytes += Segment) {
        uint64_t hash = 0;
        for (uint32_t word = 0; word < Segment; word += 8)
            hash = ((hash ^ wordAt(bytes + word)) * 0x9E3779B97F4A7C15ull) ^ (hash >> 29);
        into[at] = uint32_t(hash >> 32);
    }
}

// Hashes the row's `count` segments from `firstSlot` on, one run of a tile's slots at a time:
// a row's slots in a tile are side by side.
void hashSegments(const Window& window, uint32_t segment, const uint8_t* bytes, uint64_t count,
                  uint32_t row, uint64_t firstSlot) {
    for (uint64_t slot = firstSlot, end = firstSlot + count; slot < end;) {
        uint64_t run = std::min<uint64_t>(end - slot, TileSlots - slot % TileSlots);
        uint32_t* into = hashAt(window, row, slot);
        switch (segment) {
        case 8: hashRun<8>(bytes, run, into); break;
        case 16: hashRun<16>(bytes, run, into); break;
        case 32: hashRun<32>(bytes, run, into); break;
        default: hashRun<64>(bytes, run, into); break;
        }
        bytes += run * segment;
        slot += run;
    }
}

void refuse(TwinFile& file, Uncompared why) {
    file.uncompared = why;
    file.unusable = true;
}

// Reads of other workers count too, so the strip keeps what it showed rather than moving back.
void raiseProgress(JobControl& control, uint32_t percent) {
    if (percent > control.progressPercent) control.progressPercent = percent;
}

uint32_t workersFor(uint64_t bytes, uint32_t files) {
    return uint32_t(std::min<uint64_t>(MostWorkers, OpeningWorkers + bytes / std::max(files, 1u) /
                                                                         ReadPerWorker));
}

void showProgress(Reading& reading, uint64_t count) {
    uint64_t read = std::min(reading.bytesRead += count, reading.bytesListed);
    JobControl& control = *reading.twins->control;
    control.bytesDone = read;
    control.bytesTotal = reading.bytesListed;
    raiseProgress(control, SizingShare + uint32_t(read * (reading.progressShare - SizingShare) /
                                                  std::max<uint64_t>(1, reading.bytesListed)));
}

// While every file is first opened, the bytes to read are not known yet: the figures count the
// files opened, and the strip moves through its first few points.
void showFilesSized(Reading& reading, bool lead) {
    uint32_t sized = ++reading.filesSized;
    if (!lead) return;
    JobControl& control = *reading.twins->control;
    control.filesDone = sized;
    control.filesTotal = reading.twins->count;
    raiseProgress(control, uint32_t(uint64_t(sized) * SizingShare / reading.twins->count));
}

void closeKept(Reading& reading, uint32_t place) {
    if (FileHandle handle = takeKept(*reading.twins, place)) fileLayer.closeFile(handle);
}

// Whether the windows still read the file.
bool stillRead(const TwinFile& file) {
    return !file.unusable && !file.alone && !file.misread;
}

// Takes the open file's identity, and whether it is the file the listing named: a name may open
// another file than the one listed under it (one put in its place since, or under Wine a second
// name whose bytes are not UTF-8), which must not be paired as the file listed. A link's listed
// identity may be the link's own, so only what it opens is known.
bool confirmListed(TwinFile& file, FileHandle handle) {
    FileIdentity listed = file.identity;
    file.identified = fileLayer.identify(handle, listed, &file.identity);
    if (file.isLink || (file.identified && file.identity == listed)) return true;
    return fileLayer.opensListed(handle, listed);
}

// The first open of a file gives its size, write time and identity, before any of its bytes are
// read: every later look at the file is held against them. The file stays open for its reads
// while the limit allows.
void sizeFile(Reading& reading, uint32_t place, bool lead) {
    TwinFile& file = reading.twins->files[place];
    if (file.uncompared != Compared) return; // the listing could not tell what it is
    char path[TextSize];
    if (!joinTexts(path, reading.prefix, nameOf(*reading.twins, place)))
        return refuse(file, PathTooLong);
    if (lead) copyText(nameOf(*reading.twins, place), reading.twins->control->currentName);
    FileHandle handle = openForSearch(*reading.twins, path);
    if (!handle) return refuse(file, NotOpened);
    uint64_t size = 0;
    if (!fileLayer.fileSize(handle, &size)) {
        refuse(file, NotRead);
    } else if (!confirmListed(file, handle)) {
        refuse(file, OpenedOther);
    } else {
        file.size = size;
        file.timed = fileLayer.writeTime(handle, &file.written);
        if (size == 0)
            file.unusable = true; // emptied since the listing: no comparison, no fault
        else if (!comparableSize(size))
            refuse(file, SizeRefused);
    }
    if (!file.unusable)
        keepOrClose(*reading.twins, place, handle);
    else
        fileLayer.closeFile(handle);
}

// The file for this window's read, positioned at its start: kept open, or opened again.
FileHandle handleFor(Reading& reading, uint32_t place) {
    if (FileHandle kept = takeKept(*reading.twins, place)) return kept;
    TwinFile& file = reading.twins->files[place];
    char path[TextSize];
    joinTexts(path, reading.prefix, nameOf(*reading.twins, place)); // it fitted when sized
    FileHandle handle = openForSearch(*reading.twins, path);
    if (!handle) return refuse(file, NotOpened), 0;
    if (reading.window.from && !fileLayer.seekTo(handle, reading.window.from)) {
        fileLayer.closeFile(handle);
        return refuse(file, NotRead), 0;
    }
    return handle;
}

// Reads the window's bytes of the file that is live at `item`, hashing its whole segments when
// it is a row. A size that changed since the first open shows a file written while it is read:
// it has its row, and no pair.
void readLive(Reading& reading, uint8_t* block, uint32_t item, bool lead) {
    TwinFolder& twins = *reading.twins;
    Window& window = reading.window;
    uint32_t place = window.rowPlace[item];
    TwinFile& file = twins.files[place];
    if (lead) copyText(nameOf(twins, place), twins.control->currentName);
    FileHandle handle = handleFor(reading, place);
    if (!handle) return;
    uint64_t size = 0, at = window.from, end = std::min(file.size, window.to);
    if (!fileLayer.fileSize(handle, &size))
        refuse(file, NotRead);
    else if (size != file.size)
        refuse(file, ChangedWhileCompared);
    for (; stillRead(file) && at < end && !stopAsked(twins);) {
        uint32_t count = uint32_t(std::min<uint64_t>(WindowRead, end - at));
        if (fileLayer.readBytes(handle, block, count) != int64_t(count)) {
            file.misread = true; // its pairs meet the failure if they need the bytes
            std::atomic_ref<bool>(twins.anyMisread).store(true, std::memory_order_relaxed);
            break;
        }
        if (item < window.rows)
            hashSegments(window, twins.segment, block, count / twins.segment, item,
                         (at - window.from) / twins.segment);
        at += count;
        if (lead)
            showProgress(reading, count);
        else
            reading.bytesRead += count;
    }
    if (item < window.rows && at < end) { // what was not read shares nothing
        window.rowSegments[item] = uint32_t((at - window.from) / twins.segment);
        std::atomic_ref<bool>(window.cut).store(true, std::memory_order_relaxed);
    }
    if (stillRead(file)) // on to the next window, or to its first bytes
        keepOrClose(twins, place, handle);
    else
        fileLayer.closeFile(handle);
}

void readWork(void* context, uint32_t worker) {
    Reading& reading = *static_cast<Reading*>(context);
    uint8_t* block = reading.blocks[worker];
    if (!block) return;
    uint32_t items = reading.sizing ? reading.twins->count : reading.window.live;
    for (uint32_t item; !stopAsked(*reading.twins) && (item = reading.nextItem++) < items;)
        if (reading.sizing) {
            sizeFile(reading, item, worker == 0);
            showFilesSized(reading, worker == 0);
        } else
            readLive(reading, block, item, worker == 0);
}

void touchWork(void* context, uint32_t) {
    Reading& reading = *static_cast<Reading*>(context);
    uint8_t* block = reinterpret_cast<uint8_t*>(reading.window.hashes);
    for (uint64_t at; (at = reading.nextItem++ * TouchStretch) < reading.hashRoom;)
        std::memset(block + at, 0, std::min(TouchStretch, reading.hashRoom - at));
}

void groupWork(void* context, uint32_t worker) {
    Reading& reading = *static_cast<Reading*>(context);
    const Window& window = reading.window;
    GroupScratch& scratch = reading.scratch[worker];
    if (!scratch.table) return;
    for (uint32_t tile; !stopAsked(*reading.twins) && (tile = reading.nextItem++) < window.tiles;)
        for (uint32_t slot = tile * TileSlots;
             slot < std::min<uint64_t>(window.slots, uint64_t(tile + 1) * TileSlots); ++slot)
            groupSlot(*reading.twins, window, scratch, slot);
    flushShared(*reading.twins, scratch);
}

// Marks the files that no other file's size allows as a partner: their pairs all fall short
// unread, so they are opened for their size but never read.
void markAlone(TwinFolder& twins, uint32_t* bySize) {
    uint32_t sorted = 0;
    for (uint32_t place = 0; place < twins.count; ++place)
        if (!twins.files[place].unusable) bySize[sorted++] = place;
    std::sort(bySize, bySize + sorted,
              [&](uint32_t a, uint32_t b) { return twins.files[a].size < twins.files[b].size; });
    for (uint32_t at = 0; at < sorted; ++at)
        twins.files[bySize[at]].alone = !sizesAllowPartner(twins, bySize, sorted, at);
}

// The segments of the live file `item` from the window's start on.
uint64_t segmentsLeft(const Reading& reading, uint32_t item) {
    uint64_t segment = reading.twins->segment;
    return reading.twins->files[reading.window.rowPlace[item]].size / segment -
           reading.window.from / segment;
}

// The memory of a window of `tiles` tiles for its rows: their hashes up to where each ends, and
// the tiles' bookkeeping.
uint64_t windowMemory(const Reading& reading, uint64_t tiles) {
    uint64_t bytes = tiles * TileBookkeeping;
    for (uint32_t row = 0; row < reading.window.rows; ++row)
        bytes +=
            std::min((segmentsLeft(reading, row) + TileSlots - 1) / TileSlots, tiles) * TileBytes;
    return bytes;
}

// The widest window from `from` whose memory fits `room`: slots, or 0 when not one tile fits.
uint64_t widestWindow(const Reading& reading, uint64_t room) {
    if (reading.forcedSlots) return reading.forcedSlots;
    if (reading.window.rows == 0) return TileSlots;
    uint64_t most = (segmentsLeft(reading, 0) + TileSlots - 1) / TileSlots, least = 0;
    most = std::min<uint64_t>(most, UINT32_MAX / TileSlots);
    while (least < most) { // the largest count of tiles that fits
        uint64_t middle = least + (most - least + 1) / 2;
        if (windowMemory(reading, middle) <= room)
            least = middle;
        else
            most = middle - 1;
    }
    return least * TileSlots;
}

// The window from `from`: its live files, longest first, and when the folder is indexed, its
// width and rows. False when nothing is live there.
bool planWindow(Reading& reading, uint64_t from) {
    TwinFolder& twins = *reading.twins;
    Window& window = reading.window;
    window.from = from;
    window.live = window.rows = window.tiles = 0;
    window.cut = false;
    for (uint32_t place = 0; place < twins.count; ++place)
        if (stillRead(twins.files[place]) && twins.files[place].size > from)
            window.rowPlace[window.live++] = place;
    if (window.live == 0) return false;
    std::sort(window.rowPlace, window.rowPlace + window.live, [&](uint32_t a, uint32_t b) {
        return twins.files[a].size != twins.files[b].size
                   ? twins.files[a].size > twins.files[b].size
                   : a < b;
    });
    if (!twins.segment) return window.to = UINT64_MAX, true;
    while (window.rows < window.live && segmentsLeft(reading, window.rows) > 0) ++window.rows;
    uint64_t slots = std::max<uint64_t>(1, widestWindow(reading, reading.hashRoom));
    window.slots = uint32_t(slots);
    window.to = from + slots * twins.segment;
    window.tiles = uint32_t((slots + TileSlots - 1) / TileSlots);
    return true;
}

// Lays the planned window's tiles out in the block of hashes, the tiles' bookkeeping at its end.
void layTiles(Reading& reading) {
    Window& window = reading.window;
    uint64_t bookkeeping = (reading.hashRoom - uint64_t(window.tiles) * TileBookkeeping + 7) & ~7;
    uint8_t* block = reinterpret_cast<uint8_t*>(window.hashes);
    window.tileStart = reinterpret_cast<uint64_t*>(block + bookkeeping);
    window.tileRows = reinterpret_cast<uint32_t*>(block + bookkeeping + window.tiles * 8);
    for (uint32_t row = 0; row < window.rows; ++row)
        window.rowSegments[row] =
            uint32_t(std::min<uint64_t>(segmentsLeft(reading, row), window.slots));
    uint32_t reaching = window.rows;
    for (uint64_t tile = 0, start = 0; tile < window.tiles; ++tile) {
        while (reaching > 0 && window.rowSegments[reaching - 1] <= tile * TileSlots) --reaching;
        window.tileRows[tile] = reaching;
        window.tileStart[tile] = start;
        start += uint64_t(reaching) * TileSlots;
    }
}

void releaseIndex(Reading& reading) {
    for (uint32_t worker = 0; worker < reading.pool->started; ++worker)
        releaseGroupScratch(reading.scratch[worker]);
    releaseBytes(reading.window.hashes);
    reading.window.hashes = nullptr;
}

// Sets up the index within `bound` bytes: the pair counts, each worker's tables and the hashes
// of the widest window. Without the memory for them the folder is read without an index.
bool planIndex(Reading& reading, uint64_t bound) {
    TwinFolder& twins = *reading.twins;
    reading.countsBytes = obtainPairCounts(twins, bound, reading.pairTable);
    // Everything the index holds counts against its share: the counts, every worker's tables,
    // each file's place in a window and handle, and the hashes with their alignment slack.
    uint64_t fixed = reading.countsBytes + reading.pool->started * groupScratchBytes(twins.count) +
                     uint64_t(twins.count) * 16 + 8;
    if (!reading.countsBytes || fixed >= bound) return false;
    for (uint32_t worker = 0; worker < reading.pool->started; ++worker)
        if (!obtainGroupScratch(reading.scratch[worker], twins.count)) return false;
    // The first window is the widest in files, so the room it takes serves every later one.
    reading.hashRoom = reading.forcedSlots ? BlockLimit : std::min(bound - fixed, WindowHashes);
    if (!planWindow(reading, 0)) return false;
    uint64_t room = windowMemory(reading, reading.window.tiles), least = windowMemory(reading, 1);
    if (!reading.forcedSlots && room > reading.hashRoom) return false; // not one tile fits
    // A 32-bit process may find no gap for one large block: narrower windows take smaller ones.
    while (!(reading.window.hashes = reinterpret_cast<uint32_t*>(obtainBytes(room + 8))) &&
           !reading.forcedSlots && room / 2 >= least)
        room /= 2;
    reading.hashRoom = room;
    if (!reading.window.hashes) return false;
    reading.nextItem = 0;
    onWorkers(*reading.pool, touchWork, &reading, uint32_t(room / TouchStretch + 1));
    return true;
}

// One pass over the live files for the window from `from`, then the grouping of its segments;
// false once no file reaches that far.
bool readWindow(Reading& reading, uint64_t from) {
    if (!planWindow(reading, from)) return false;
    if (reading.twins->segment) layTiles(reading);
    uint64_t bytes = 0;
    for (uint32_t item = 0; item < reading.window.live; ++item)
        bytes +=
            std::min(reading.twins->files[reading.window.rowPlace[item]].size, reading.window.to) -
            from;
    reading.nextItem = 0;
    onWorkers(*reading.pool, readWork, &reading,
              std::min(reading.window.live, workersFor(bytes, reading.window.live)));
    if (reading.window.rows >= 2 && !stopAsked(*reading.twins)) { // one row shares nothing
        reading.nextItem = 0;
        onWorkers(*reading.pool, groupWork, &reading, reading.window.tiles);
    }
    return !stopAsked(*reading.twins) && reading.window.to != UINT64_MAX;
}

void sizeEveryFile(Reading& reading) {
    TwinFolder& twins = *reading.twins;
    reading.sizing = true;
    reading.nextItem = 0;
    onWorkers(*reading.pool, readWork, &reading, workersFor(0, twins.count));
    reading.sizing = false;
    JobControl& control = *twins.control;
    control.filesDone = control.filesTotal = 0; // from now on the figures count bytes
    for (uint32_t place = 0; place < twins.count; ++place) {
        const TwinFile& file = twins.files[place];
        if (file.unusable || file.uncompared != Compared) continue;
        ++twins.filesSearched;
        twins.bytesSearched += file.size;
    }
    // The size order only lends its block here: the early checks make their own.
    if (uint32_t* bySize = reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(twins.count) * 4))) {
        markAlone(twins, bySize);
        uint32_t sorted = 0;
        for (uint32_t place = 0; place < twins.count; ++place)
            if (stillRead(twins.files[place])) bySize[sorted++] = place;
        std::sort(bySize, bySize + sorted, [&](uint32_t a, uint32_t b) {
            return twins.files[a].size < twins.files[b].size;
        });
        reading.fewPairs = sorted > 0 && fewPairs(twins, reading.prefix, bySize, sorted);
        releaseBytes(bySize);
    }
    for (uint32_t place = 0; place < twins.count; ++place) {
        if (stillRead(twins.files[place]))
            reading.bytesListed += twins.files[place].size;
        else
            closeKept(reading, place);
    }
}

void endReading(Reading& reading) {
    TwinFolder& twins = *reading.twins;
    for (uint32_t worker = 0; worker < reading.pool->started; ++worker) {
        GroupScratch& scratch = reading.scratch[worker];
        for (uint32_t place = 0; scratch.frequent && place < twins.count; ++place)
            twins.files[place].frequent += scratch.frequent[place];
        if (worker != 0) releaseBytes(reading.blocks[worker]);
    }
    releaseIndex(reading);
    for (uint32_t place = 0; place < twins.count; ++place) // the rest serve the first bytes
        if (!stillRead(twins.files[place])) closeKept(reading, place);
    releaseBytes(reading.window.rowPlace);
    releaseBytes(reading.window.rowSegments);
}

} // namespace

Uncompared stampHolds(const TwinFile& file, FileHandle handle) {
    uint64_t size = 0, written = 0;
    if (!fileLayer.fileSize(handle, &size) ||
        (file.timed && !fileLayer.writeTime(handle, &written)))
        return NotRead;
    return size == file.size && (!file.timed || written == file.written) ? Compared
                                                                         : ChangedWhileCompared;
}

void markUncompared(TwinFolder& twins, uint32_t place, Uncompared why) {
    std::atomic_ref<Uncompared> mark(twins.files[place].uncompared);
    Uncompared was = mark.load(std::memory_order_relaxed);
    while (was != ChangedWhileCompared && !mark.compare_exchange_weak(was, why))
        ;
}

bool seenChanging(const TwinFolder& twins, uint32_t place) {
    Uncompared& mark = const_cast<Uncompared&>(twins.files[place].uncompared); // only read
    return std::atomic_ref<Uncompared>(mark).load(std::memory_order_relaxed) ==
           ChangedWhileCompared;
}

bool readFolder(TwinFolder& twins, const char* prefix, const SearchLimits& limits, WorkerPool& pool,
                uint64_t indexBound, uint32_t progressShare, uint8_t* leadBlock,
                uint64_t* indexBytes) {
    Reading reading{};
    reading.twins = &twins;
    reading.prefix = prefix;
    reading.pool = &pool;
    reading.progressShare = progressShare;
    twins.mostKept = fileLayer.openFilesAllowed(twins.count);
    twins.keptCount = 0;
    reading.twins->handles = reinterpret_cast<FileHandle*>(obtainBytes(uint64_t(twins.count) * 8));
    reading.window.rowPlace = reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(twins.count) * 4));
    reading.window.rowSegments =
        reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(twins.count) * 4));
    reading.blocks[0] = leadBlock;
    for (uint32_t worker = 1; worker < pool.started; ++worker)
        reading.blocks[worker] = fileLayer.obtainBlock(WindowRead);
    *indexBytes = 0;
    if (twins.count && (!reading.window.rowPlace || !reading.window.rowSegments))
        return endReading(reading), false;
    sizeEveryFile(reading);
    twins.judgedFirst = reading.fewPairs && !twinsLayer.indexFewPairs;
    if (twins.judgedFirst) return endReading(reading), true;
    twins.segment = twins.count >= 2 ? segmentFor(twins.threshold) : 0;
    reading.pairTable = limits.pairTable;
    if (twins.segment && limits.windowBytes)
        reading.forcedSlots = std::max<uint64_t>(1, limits.windowBytes / twins.segment);
    if (twins.segment && !planIndex(reading, indexBound)) {
        releaseIndex(reading);
        releasePairCounts(twins.shared);
        twins.segment = 0;
    }
    for (uint64_t from = 0; readWindow(reading, from);) from = reading.window.to;
    endReading(reading);
    if (twins.segment && !stopAsked(twins)) listPairsMet(twins);
    *indexBytes = twins.segment ? reading.countsBytes : 0;
    return true;
}
