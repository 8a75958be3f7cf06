// File A and File B read side by side in chunks by several threads at once, each with reads of
// its own in flight, and handed to one taker in file order on the calling thread. The taker
// keeps all the bookkeeping of runs and rows; the readers only tell which chunks are equal.
#pragma once

#include <cstdint>

#include "base/workers.h"
#include "files/files.h"

// One chunk of both files: `count` bytes of each from the same offset.
struct ChunkPair {
    const uint8_t* a; // the bytes, when they differ; not read when they are equal
    const uint8_t* b;
    uint32_t count;
    bool equal; // the two are the same byte for byte
};

// A pairing of reads: filled in by the caller, then its memory obtained before the reading and
// released after it.
struct PairedReads {
    FileHandle fileA, fileB;
    uint64_t length;    // bytes of each file read, from the start
    uint32_t chunkSize; // bytes of each file per chunk, at least 1
    uint32_t workers;   // threads reading, the calling thread among them; at least 1
    // Set by obtainChunks: the taker's chunk of each file, and each other worker's pair of
    // pieces in which it tells equal chunks (worker w has pieces[2w] for File A and
    // pieces[2w + 1] for File B).
    uint8_t* chunkA;
    uint8_t* chunkB;
    uint8_t* pieces[2 * MostWorkers];
};

// Obtains the taker's chunks and pieces for as many workers as there is work for (fewer when
// memory is short, which lowers `workers`); false, with nothing held, when the chunks cannot be
// had.
bool obtainChunks(PairedReads& reads);
void releaseChunks(PairedReads& reads);

enum PairedEnd {
    AllTaken,  // every chunk was taken
    TakerDone, // the taker asked for no more
    ReadFailed // a read failed or came back short: the chunks before it were taken
};
// Reads the chunks and hands each to `take(context, chunk)` in file order, on the calling
// thread, until all are taken or `take` returns false.
PairedEnd readInPairs(PairedReads& reads, bool (*take)(void* context, const ChunkPair& chunk),
                      void* context);
