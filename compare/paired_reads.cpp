// Paired reads: readers claim chunks in file order from a common count, read them piece by piece,
// list the stretches of differing bytes they find and post what they found in a ring of results
// that the taker empties in file order. Chunk k's result always goes to place k % Ahead, so a
// reader waits only when it is Ahead chunks in front of the taker, or when it meets a difference
// while the taker has yet to take the stretches it listed last. A chunk whose stretches fill a
// reader's list is finished by the taker, which reads the rest of it whole.
#include "compare/paired_reads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "compare/block_scan.h"

namespace {

// Readers compare the chunks in pieces of this size that stay in their core's cache, so an
// equal chunk, the common case, costs one pass over the memory. The pieces are on the readers'
// stacks: the threads outlast the comparison, and so do the pages they read into, so a
// comparison neither obtains them nor gives them back (each block given back makes every core
// that ran the program drop its address translations).
constexpr uint32_t Piece = 128 * 1024;
// How many chunks the readers may be in front of the taker: enough that a reader the system
// holds back for a while does not hold up the others.
constexpr uint32_t Ahead = 256;

enum ResultState : uint32_t {
    Unread, // waiting for chunk `chunk`, or being read
    Judged, // chunk `chunk` was read and its stretches listed
    Failed  // chunk `chunk` could not be read
};

// What is known of a chunk once it is read: by its reader, or nothing yet (scanned 0) when no
// reader claimed it and the taker reads it all itself.
struct Judgement {
    ResultState state;
    uint32_t lister;     // the worker whose list holds the chunk's stretches; 0 when none does
    const Stretch* list; // that list
    uint32_t stretches;  // stretches in that list
    uint32_t scanned;    // bytes from the chunk's start that the list covers: the rest is unread
};

struct Result {
    uint64_t chunk;   // the chunk it tells of, or is to tell of next
    Judgement judged; // what its reader found: Unread until then
    // Told when the state or the chunk changes: only the reader of the place's chunk and the
    // taker ever wait for one place, so a change wakes no other thread.
    std::condition_variable changed;
};

struct Ring {
    PairedReads* reads;
    uint64_t chunks;          // chunks in the files
    uint64_t claimed;         // chunks claimed by a reader or the taker, from 0 up
    std::atomic<bool> halted; // the taker is done: the readers stop, even within a chunk
    std::mutex lock;          // guards claimed, every result, listsHeld, and halted's waiters
    Result results[Ahead];    // chunk k's at k % Ahead
    // How many of worker w's lists hold stretches the taker has yet to take; it takes them in
    // the order the worker filled them.
    uint32_t listsHeld[MostWorkers];
    std::condition_variable listFreed; // told when the taker gives a list back
};

uint64_t chunkCount(const PairedReads& reads) {
    return reads.length / reads.chunkSize + (reads.length % reads.chunkSize != 0);
}

uint32_t pieceSize(const PairedReads& reads) {
    return std::min(Piece, reads.chunkSize);
}

uint64_t chunkOffset(const PairedReads& reads, uint64_t chunk) {
    return chunk * reads.chunkSize;
}

uint32_t chunkBytes(const PairedReads& reads, uint64_t chunk) {
    return uint32_t(std::min<uint64_t>(reads.chunkSize, reads.length - chunkOffset(reads, chunk)));
}

bool readWhole(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    return fileLayer.readAt(file, offset, into, count) == int64_t(count);
}

struct StretchList {
    Stretch* stretches;
    uint32_t count;
};

void keepFirst(uint8_t* kept, uint32_t keptCount, const uint8_t* bytes, uint32_t length) {
    uint32_t taken = std::min(length, RunDetailLimit - std::min(keptCount, RunDetailLimit));
    std::memcpy(kept + std::min(keptCount, RunDetailLimit), bytes, taken);
}

// Lists `length` differing bytes from place `at` of the chunk, `a` and `b` pointing at them:
// the last stretch grows when it ends where they begin. False when they would need a new
// stretch and the list is full.
bool addStretch(StretchList& list, uint32_t at, uint32_t length, const uint8_t* a,
                const uint8_t* b) {
    Stretch* last = list.count ? &list.stretches[list.count - 1] : nullptr;
    if (!last || last->at + last->length != at) {
        if (list.count == StretchesHeld) return false;
        last = &list.stretches[list.count++];
        *last = {at, 0, {}, {}};
    }
    keepFirst(last->firstA, last->length, a, length);
    keepFirst(last->firstB, last->length, b, length);
    last->length += length;
    return true;
}

// Lists the stretches of `count` bytes of both files that lie at place `at` of the chunk;
// returns the place of the first that did not fit the list, or at + count when all did.
uint32_t listStretches(StretchList& list, const uint8_t* a, const uint8_t* b, uint32_t count,
                       uint32_t at) {
    for (uint32_t from = firstDifference(a, b, 0, count); from < count;) {
        uint32_t to = firstAgreement(a, b, from, count);
        if (!addStretch(list, at + from, to - from, a + from, b + from)) return at + from;
        from = firstDifference(a, b, to, count);
    }
    return at + count;
}

// A reader's view of the files: its handles, its pieces and the list it fills.
struct Reader {
    uint32_t worker;
    FileHandle fileA, fileB;
    uint8_t pieceA[Piece];
    uint8_t pieceB[Piece];
    uint32_t filled; // which of its lists it fills, or filled last
    StretchList list;
};

// Holds the reader's next list, once the taker has taken what it held; false once the taker is
// done.
bool holdList(Ring& ring, Reader& reader) {
    std::unique_lock<std::mutex> held(ring.lock);
    uint32_t& lists = ring.listsHeld[reader.worker];
    ring.listFreed.wait(held, [&] { return ring.halted || lists < ListsEach; });
    ++lists;
    reader.filled = (reader.filled + 1) % ListsEach;
    reader.list = {ring.reads->lists[reader.worker] + reader.filled * StretchesHeld, 0};
    return !ring.halted;
}

// Reads chunk `chunk` of both files piece by piece and lists its stretches, up to the first that
// does not fit. A read that fails or comes back short (a file that
// shrank, say) ends the comparison there. Once the taker is done the rest is not read, so that a
// stop on a slow drive waits for one piece, not a chunk.
Judgement judgeChunk(Ring& ring, Reader& reader, uint64_t chunk) {
    const PairedReads& reads = *ring.reads;
    uint64_t offset = chunkOffset(reads, chunk);
    uint32_t count = chunkBytes(reads, chunk), piece = pieceSize(reads);
    Judgement result = {Judged, 0, nullptr, 0, count};
    for (uint32_t at = 0; at < count && !ring.halted; at += piece) {
        uint32_t bytes = std::min(piece, count - at);
        if (!readWhole(reader.fileA, offset + at, reader.pieceA, bytes) ||
            !readWhole(reader.fileB, offset + at, reader.pieceB, bytes))
            return {Failed, 0, nullptr, 0, 0};
        if (std::memcmp(reader.pieceA, reader.pieceB, bytes) == 0) continue;
        if (!result.lister && !holdList(ring, reader)) break;
        result.lister = reader.worker;
        result.list = reader.list.stretches;
        uint32_t end = listStretches(reader.list, reader.pieceA, reader.pieceB, bytes, at);
        if (end < at + bytes) {
            result.scanned = end;
            break;
        }
    }
    if (result.lister) result.stretches = reader.list.count;
    return result;
}

// Takes the next chunk from the common count, or false when none is left or the taker is done;
// waits until the chunk's place in the ring is free for it.
bool claimChunk(Ring& ring, uint64_t* chunk) {
    std::unique_lock<std::mutex> held(ring.lock);
    if (ring.halted || ring.claimed == ring.chunks) return false;
    *chunk = ring.claimed++;
    Result& result = ring.results[*chunk % Ahead];
    result.changed.wait(held, [&] { return ring.halted || result.chunk == *chunk; });
    return !ring.halted;
}

// A reader other than the taker, with handles of its own (a handle is read by one thread at a
// time). One the system refuses only means a reader fewer: the others, and the taker, read its
// share.
void readerWork(Ring& ring, uint32_t worker) {
    const PairedReads& reads = *ring.reads;
    Reader reader; // its pieces are read into before they are looked at
    reader.worker = worker;
    reader.fileA = fileLayer.reopenForReading(reads.fileA);
    reader.fileB = reader.fileA ? fileLayer.reopenForReading(reads.fileB) : 0;
    reader.filled = ListsEach - 1; // the first list held is its first
    reader.list = {};
    for (uint64_t chunk; reader.fileB && claimChunk(ring, &chunk);) {
        Judgement judged = judgeChunk(ring, reader, chunk);
        Result& result = ring.results[chunk % Ahead];
        {
            std::lock_guard<std::mutex> held(ring.lock);
            result.judged = judged;
        }
        result.changed.notify_all();
    }
    if (reader.fileA) fileLayer.closeFile(reader.fileA);
    if (reader.fileB) fileLayer.closeFile(reader.fileB);
}

Judgement awaitChunk(Ring& ring, uint64_t chunk) {
    Result& result = ring.results[chunk % Ahead];
    std::unique_lock<std::mutex> held(ring.lock);
    if (ring.claimed == chunk) {
        ++ring.claimed;
        return {Judged, 0, nullptr, 0, 0};
    }
    result.changed.wait(held, [&] { return result.judged.state != Unread; });
    return result.judged;
}

// Gives worker `lister`'s oldest list back to it.
void freeList(Ring& ring, uint32_t lister) {
    {
        std::lock_guard<std::mutex> held(ring.lock);
        --ring.listsHeld[lister];
    }
    ring.listFreed.notify_all();
}

// Frees chunk `chunk`'s place for the chunk Ahead chunks later.
void freePlace(Ring& ring, uint64_t chunk) {
    Result& result = ring.results[chunk % Ahead];
    {
        std::lock_guard<std::mutex> held(ring.lock);
        result.chunk += Ahead;
        result.judged.state = Unread;
    }
    result.changed.notify_all();
}

void halt(Ring& ring) {
    {
        std::lock_guard<std::mutex> held(ring.lock);
        ring.halted = true;
    }
    for (Result& result : ring.results) result.changed.notify_all();
    ring.listFreed.notify_all();
}

struct Taking {
    Ring* ring;
    bool (*take)(void* context, const ChunkPart& part);
    void* context;
    PairedEnd end;
};

// Lists and hands over the stretches of the chunk's bytes from place `from` on, which the
// taker's chunks hold from their start, in as many parts as its list needs.
bool takeRest(const Taking& taking, ChunkPart part, uint32_t from) {
    const PairedReads& reads = *taking.ring->reads;
    StretchList list = {reads.lists[0], 0};
    part.stretches = list.stretches;
    for (uint32_t at = from;;) {
        list.count = 0;
        at = listStretches(list, reads.chunkA + (at - from), reads.chunkB + (at - from),
                           part.count - at, at);
        part.stretchCount = list.count;
        part.ends = at == part.count;
        if (!taking.take(taking.context, part)) return false;
        if (part.ends) return true;
    }
}

// Hands over chunk `chunk`: what its reader listed, then what the taker finds in the rest, once
// the rest is read: a chunk whose rest cannot be read hands over nothing.
PairedEnd takeChunk(const Taking& taking, uint64_t chunk, const Judgement& judged) {
    Ring& ring = *taking.ring;
    const PairedReads& reads = *ring.reads;
    ChunkPart part = {chunkOffset(reads, chunk), chunkBytes(reads, chunk), nullptr, 0, true};
    bool whole = judged.scanned == part.count;
    uint32_t rest = part.count - judged.scanned;
    if (!whole && (!readWhole(reads.fileA, part.offset + judged.scanned, reads.chunkA, rest) ||
                   !readWhole(reads.fileB, part.offset + judged.scanned, reads.chunkB, rest))) {
        if (judged.lister) freeList(ring, judged.lister);
        return ReadFailed;
    }
    bool going = true;
    if (judged.lister || whole) {
        part.stretches = judged.list;
        part.stretchCount = judged.stretches;
        part.ends = whole;
        going = taking.take(taking.context, part);
        if (judged.lister) freeList(ring, judged.lister);
    }
    if (going && !whole) going = takeRest(taking, part, judged.scanned);
    return going ? AllTaken : TakerDone;
}

PairedEnd takeInOrder(Ring& ring, const Taking& taking) {
    for (uint64_t chunk = 0; chunk < ring.chunks; ++chunk) {
        Judgement judged = awaitChunk(ring, chunk);
        if (judged.state == Failed) return ReadFailed;
        PairedEnd end = takeChunk(taking, chunk, judged);
        if (end != AllTaken) return end;
        freePlace(ring, chunk);
    }
    return AllTaken;
}

void pairedWork(void* context, uint32_t worker) {
    Taking& taking = *static_cast<Taking*>(context);
    if (worker != 0) return readerWork(*taking.ring, worker);
    taking.end = takeInOrder(*taking.ring, taking);
    halt(*taking.ring);
}

constexpr uint32_t ListBytes = ListsEach * StretchesHeld * sizeof(Stretch);

Stretch* obtainLists(uint32_t count) {
    return reinterpret_cast<Stretch*>(fileLayer.obtainBlock(count * ListBytes));
}

// The readers' lists, in one block so that giving them back costs one unmapping: lists for
// `readers` readers, or for half as many while memory is short. A reader without memory only
// means fewer reads at once.
void obtainReadersLists(PairedReads& reads, uint32_t readers) {
    Stretch* block = nullptr;
    for (; readers && !(block = obtainLists(readers)); readers /= 2) {
    }
    for (uint32_t reader = 0; reader < readers; ++reader)
        reads.lists[1 + reader] = block + reader * (ListBytes / sizeof(Stretch));
    reads.workers += readers;
}

void releaseList(Stretch* list) {
    if (list) fileLayer.releaseBlock(reinterpret_cast<uint8_t*>(list));
}

} // namespace

bool obtainChunks(PairedReads& reads) {
    uint64_t workers = std::min<uint64_t>({reads.workers, MostWorkers, chunkCount(reads)});
    reads.chunkA = fileLayer.obtainBlock(reads.chunkSize);
    reads.chunkB = reads.chunkA ? fileLayer.obtainBlock(reads.chunkSize) : nullptr;
    reads.lists[0] = reads.chunkB ? obtainLists(1) : nullptr;
    reads.workers = reads.lists[0] ? 1 : 0;
    if (reads.workers) {
        obtainReadersLists(reads, uint32_t(workers - 1));
        return true;
    }
    releaseChunks(reads);
    return false;
}

void releaseChunks(PairedReads& reads) {
    if (reads.workers > 1) releaseList(reads.lists[1]);
    if (reads.chunkA) fileLayer.releaseBlock(reads.chunkA);
    if (reads.chunkB) fileLayer.releaseBlock(reads.chunkB);
    releaseList(reads.lists[0]);
    reads.chunkA = reads.chunkB = nullptr;
    reads.lists[0] = nullptr;
    reads.workers = 0;
}

PairedEnd readInPairs(PairedReads& reads, bool (*take)(void* context, const ChunkPart& part),
                      void* context) {
    Ring ring;
    ring.reads = &reads;
    ring.chunks = chunkCount(reads);
    ring.claimed = 0;
    ring.halted = false;
    for (uint32_t place = 0; place < Ahead; ++place) {
        ring.results[place].chunk = place;
        ring.results[place].judged.state = Unread;
    }
    std::fill_n(ring.listsHeld, MostWorkers, 0);
    Taking taking = {&ring, take, context, AllTaken};
    onWorkers(reads.workers, pairedWork, &taking);
    return taking.end;
}
