// How the folder search reads a pair: each worker's two comparison blocks, both files opened for
// one pair and read side by side into them, or, for a large pair, a block to a chunk on several
// threads at once.
#include <algorithm>
#include <atomic>

#include "compare/engine.h"
#include "twins/twins.h"

bool obtainReader(PairReader& reader) {
    reader.bufferA = fileLayer.obtainBlock(BufferSize);
    reader.bufferB = reader.bufferA ? fileLayer.obtainBlock(BufferSize) : nullptr;
    if (reader.bufferB) return true;
    releaseReader(reader);
    return false;
}

void releaseReader(PairReader& reader) {
    releaseBytes(reader.bufferA);
    releaseBytes(reader.bufferB);
    reader.bufferA = reader.bufferB = nullptr;
}

void closeOuter(PairReader& reader) {
    if (reader.outer) fileLayer.closeFile(reader.outer);
    reader.outer = 0;
}

// The outer file put back at its start for the next pair, or opened when it is not kept yet (or
// cannot be put back); 0 when it does not open.
FileHandle outerFile(TwinFolder& twins, PairReader& reader) {
    if (reader.outer && !fileLayer.seekTo(reader.outer, 0)) closeOuter(reader);
    if (!reader.outer) reader.outer = openForSearch(twins, reader.pathA);
    return reader.outer;
}

OpenPair::OpenPair(TwinFolder& twins, PairReader& reader, bool keepOuter)
    : a(keepOuter ? outerFile(twins, reader) : openForSearch(twins, reader.pathA)),
      b(openForSearch(twins, reader.pathB)), kept(keepOuter ? a : 0) {}

OpenPair::~OpenPair() {
    if (a && a != kept) fileLayer.closeFile(a);
    if (b) fileLayer.closeFile(b);
}

// Both are read even when the first fails, so that each file that fails has its row.
EachFile readBoth(const OpenPair& files, PairReader& reader, uint32_t count) {
    bool readA = fileLayer.readBytes(files.a, reader.bufferA, count) == int64_t(count);
    bool readB = fileLayer.readBytes(files.b, reader.bufferB, count) == int64_t(count);
    return {readA, readB};
}

// A stamp the system no longer tells is no change: the reads that follow meet the failure.
EachFile changedWhileRead(const TwinFolder& twins, uint32_t first, uint32_t second,
                          const OpenPair& files) {
    return {stampHolds(twins.files[first], files.a) == ChangedWhileCompared,
            stampHolds(twins.files[second], files.b) == ChangedWhileCompared};
}

PairedEnd readLargePair(TwinFolder& twins, FileHandle a, FileHandle b, uint64_t length,
                        bool (*take)(void* context, const ChunkPart& part), void* context) {
    std::atomic_ref<uint32_t> large(twins.largePairs);
    uint32_t sharing = large.fetch_add(1) + 1;
    PairedReads reads{};
    reads.fileA = a;
    reads.fileB = b;
    reads.length = length;
    reads.chunkSize = BlockSize;
    reads.workers = std::max(1u, twins.workers / sharing);
    PairedEnd end = obtainChunks(reads) ? readInPairs(reads, take, context) : ReadFailed;
    releaseChunks(reads);
    large.fetch_sub(1);
    return end;
}
