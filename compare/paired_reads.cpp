// Paired reads: readers claim chunks in file order from a common count, read them piece by piece
// and post whether they are equal in a ring of results that the taker empties in file order.
// Chunk k's result always goes to place k % Ahead, so a reader waits only when it is Ahead
// chunks in front of the taker. A chunk that differs is read again whole by the taker, so only
// one chunk's bytes are ever held: files that differ everywhere are read at one thread's speed,
// as the rows they give are written anyway.
#include "compare/paired_reads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// Readers tell equal pieces of this size in blocks of their own that stay in their core's
// cache, so an equal chunk, the common case, costs one pass over the memory.
constexpr uint32_t Piece = 64 * 1024;
// How many chunks the readers may be in front of the taker: enough that a reader the system
// holds back for a while does not hold up the others.
constexpr uint32_t Ahead = 256;

enum ResultState : uint32_t {
    Unread,  // waiting for chunk `chunk`, or being read
    Equal,   // chunk `chunk` is the same in both files
    Unequal, // chunk `chunk` differs
    Failed   // chunk `chunk` could not be read
};

struct Result {
    uint64_t chunk; // the chunk it tells of, or is to tell of next
    ResultState state;
    // Told when the state or the chunk changes: only the reader of the place's chunk and the
    // taker ever wait for one place, so a change wakes no other thread.
    std::condition_variable changed;
};

struct Ring {
    PairedReads* reads;
    uint64_t chunks;          // chunks in the files
    uint64_t claimed;         // chunks claimed by a reader or the taker, from 0 up
    std::atomic<bool> halted; // the taker is done: the readers stop, even within a chunk
    std::mutex lock;          // guards claimed, every result, and halted's waiters
    Result results[Ahead];    // chunk k's at k % Ahead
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

// A reader's view of the files: its handles and its pieces.
struct Reader {
    FileHandle fileA, fileB;
    uint8_t* pieceA;
    uint8_t* pieceB;
};

// Reads chunk `chunk` of both files piece by piece until two pieces differ. A read that fails
// or comes back short (a file that shrank, say) ends the comparison there. Once the taker is
// done the rest is not read, so that a stop on a slow drive waits for one piece, not a chunk.
ResultState judgeChunk(const Ring& ring, const Reader& reader, uint64_t chunk) {
    const PairedReads& reads = *ring.reads;
    uint64_t offset = chunkOffset(reads, chunk);
    uint32_t count = chunkBytes(reads, chunk), piece = pieceSize(reads);
    for (uint32_t at = 0; at < count && !ring.halted; at += piece) {
        uint32_t bytes = std::min(piece, count - at);
        if (!readWhole(reader.fileA, offset + at, reader.pieceA, bytes) ||
            !readWhole(reader.fileB, offset + at, reader.pieceB, bytes))
            return Failed;
        if (std::memcmp(reader.pieceA, reader.pieceB, bytes) != 0) return Unequal;
    }
    return Equal;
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

void postResult(Ring& ring, uint64_t chunk, ResultState state) {
    Result& result = ring.results[chunk % Ahead];
    {
        std::lock_guard<std::mutex> held(ring.lock);
        result.state = state;
    }
    result.changed.notify_all();
}

// A reader other than the taker, with handles of its own (a handle is read by one thread at a
// time). One the system refuses only means a reader fewer: the others, and the taker, read its
// share.
void readerWork(Ring& ring, uint32_t worker) {
    const PairedReads& reads = *ring.reads;
    Reader reader = {fileLayer.reopenForReading(reads.fileA), 0, reads.pieces[2 * worker],
                     reads.pieces[2 * worker + 1]};
    reader.fileB = reader.fileA ? fileLayer.reopenForReading(reads.fileB) : 0;
    for (uint64_t chunk; reader.fileB && claimChunk(ring, &chunk);)
        postResult(ring, chunk, judgeChunk(ring, reader, chunk));
    if (reader.fileA) fileLayer.closeFile(reader.fileA);
    if (reader.fileB) fileLayer.closeFile(reader.fileB);
}

// Reads chunk `chunk` of both files whole into the taker's chunks.
ResultState readChunk(const PairedReads& reads, uint64_t chunk) {
    uint64_t offset = chunkOffset(reads, chunk);
    uint32_t count = chunkBytes(reads, chunk);
    if (!readWhole(reads.fileA, offset, reads.chunkA, count) ||
        !readWhole(reads.fileB, offset, reads.chunkB, count))
        return Failed;
    return std::memcmp(reads.chunkA, reads.chunkB, count) == 0 ? Equal : Unequal;
}

// What is known of chunk `chunk` once it is read: by this thread when no reader has claimed it
// (they are all busy, or there are none), else by its reader. The bytes of a chunk that differs
// are then in the taker's chunks.
ResultState awaitChunk(Ring& ring, uint64_t chunk) {
    Result& result = ring.results[chunk % Ahead];
    std::unique_lock<std::mutex> held(ring.lock);
    if (ring.claimed == chunk) {
        ++ring.claimed;
        held.unlock();
        return readChunk(*ring.reads, chunk);
    }
    result.changed.wait(held, [&] { return result.state != Unread; });
    ResultState state = result.state;
    held.unlock();
    return state == Unequal ? readChunk(*ring.reads, chunk) : state;
}

// Frees chunk `chunk`'s place for the chunk Ahead chunks later.
void freePlace(Ring& ring, uint64_t chunk) {
    Result& result = ring.results[chunk % Ahead];
    {
        std::lock_guard<std::mutex> held(ring.lock);
        result.chunk += Ahead;
        result.state = Unread;
    }
    result.changed.notify_all();
}

void halt(Ring& ring) {
    {
        std::lock_guard<std::mutex> held(ring.lock);
        ring.halted = true;
    }
    for (Result& result : ring.results) result.changed.notify_all();
}

struct Taking {
    Ring* ring;
    bool (*take)(void* context, const ChunkPair& chunk);
    void* context;
    PairedEnd end;
};

PairedEnd takeInOrder(Ring& ring, const Taking& taking) {
    const PairedReads& reads = *ring.reads;
    for (uint64_t chunk = 0; chunk < ring.chunks; ++chunk) {
        ResultState state = awaitChunk(ring, chunk);
        if (state == Failed) return ReadFailed;
        ChunkPair pair = {reads.chunkA, reads.chunkB, chunkBytes(reads, chunk), state == Equal};
        if (!taking.take(taking.context, pair)) return TakerDone;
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

} // namespace

bool obtainChunks(PairedReads& reads) {
    uint64_t workers = std::min<uint64_t>({reads.workers, MostWorkers, chunkCount(reads)});
    reads.chunkA = fileLayer.obtainBlock(reads.chunkSize);
    reads.chunkB = reads.chunkA ? fileLayer.obtainBlock(reads.chunkSize) : nullptr;
    reads.workers = reads.chunkB ? 1 : 0;
    // A worker whose pieces cannot be had only means fewer reads at once.
    for (; reads.chunkB && reads.workers < workers; ++reads.workers) {
        uint8_t*& pieceA = reads.pieces[2 * reads.workers];
        uint8_t*& pieceB = reads.pieces[2 * reads.workers + 1];
        pieceA = fileLayer.obtainBlock(pieceSize(reads));
        pieceB = pieceA ? fileLayer.obtainBlock(pieceSize(reads)) : nullptr;
        if (pieceB) continue;
        if (pieceA) fileLayer.releaseBlock(pieceA);
        break;
    }
    if (reads.chunkB) return true;
    releaseChunks(reads);
    return false;
}

void releaseChunks(PairedReads& reads) {
    for (uint32_t worker = 1; worker < reads.workers; ++worker) {
        fileLayer.releaseBlock(reads.pieces[2 * worker]);
        fileLayer.releaseBlock(reads.pieces[2 * worker + 1]);
    }
    if (reads.chunkA) fileLayer.releaseBlock(reads.chunkA);
    if (reads.chunkB) fileLayer.releaseBlock(reads.chunkB);
    reads.chunkA = reads.chunkB = nullptr;
    reads.workers = 0;
}

PairedEnd readInPairs(PairedReads& reads, bool (*take)(void* context, const ChunkPair& chunk),
                      void* context) {
    Ring ring;
    ring.reads = &reads;
    ring.chunks = chunkCount(reads);
    ring.claimed = 0;
    ring.halted = false;
    for (uint32_t place = 0; place < Ahead; ++place) {
        ring.results[place].chunk = place;
        ring.results[place].state = Unread;
    }
    Taking taking = {&ring, take, context, AllTaken};
    onWorkers(reads.workers, pairedWork, &taking);
    return taking.end;
}
