// The moved-bytes search's index of content-defined chunks: every file cut where its content says
// (a gear hash over the last 64 bytes), each chunk known by the hash of its bytes, and for each
// pair of files the chunk bytes they share (chunk hash to files), so that only pairs that share
// enough are aligned.
#pragma once

#include <atomic>
#include <cstdint>

// One chunk of a file: its bytes' hash, the file's place and the chunk's length.
struct Chunk {
    uint64_t hash;
    uint32_t place;
    uint32_t length;
};
// Bytes a pair of files share in chunks: the pair as (first << 32 | second), first < second.
struct PairBytes {
    uint64_t pair;
    uint64_t bytes;
};

struct SharedChunks {
    uint32_t averageChunk; // a power of two
    uint64_t mask;         // a boundary where these top bits of the gear hash are clear
    Chunk* chunks;
    uint64_t chunkRoom;               // room for every chunk: each but a file's last is long
    std::atomic<uint64_t> chunkCount; // taken by the workers as they cut
    std::atomic<bool> dropped;        // the room for chunks or pairs ran out
    PairBytes* pairs;                 // once counted, in order of pair
    uint64_t pairCount, pairRoom;
};

// The room for the chunks of `files` files of `bytes` in all and their pairs, within half and a
// quarter of `memoryBound`: the chunks are made longer on average as often as they would not fit.
// False without the memory.
bool startSharedChunks(SharedChunks& index, uint64_t bytes, uint32_t files, uint64_t memoryBound);
void releaseSharedChunks(SharedChunks& index);
// The longest a chunk may be: what a cut carries from one block to the next.
uint32_t chunkBound(uint32_t averageChunk);
// Cuts the bytes of the file at `place` from `from` to `count` into chunks, the bytes before
// `from` being the unfinished chunk's (`*gear` the hash so far); with `last`, the rest is the
// file's last chunk. Returns the unfinished chunk's length. Any number of workers at once.
uint32_t cutChunks(SharedChunks& index, uint32_t place, const uint8_t* bytes, uint32_t from,
                   uint32_t count, uint64_t* gear, bool last);
// Once every file is cut: the chunk bytes each pair of files shares, a chunk counted for each
// pair of the files that hold it (at most 256 of them; a chunk more hold pairs none), once for a
// file that holds it twice.
void countSharedChunks(SharedChunks& index);
// What a pair must share in chunks, besides the share itself, to be aligned at all: the chunks
// cut by the edits at each end of a shared stretch are not shared, so this many bytes of shared
// content may lie outside the chunks the two files share.
uint64_t chunkAllowance(uint32_t averageChunk);
