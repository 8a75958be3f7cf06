// File A and File B read side by side in chunks by several threads at once, each with reads of
// its own in flight, and handed to one taker in file order on the calling thread. The readers
// find the stretches of differing bytes in their own chunks; the taker keeps all the bookkeeping
// of runs and rows, joining the stretches that meet at a chunk's edge.
#pragma once

#include <cstdint>

#include "base/workers.h"
#include "compare/job.h"
#include "files/files.h"

// Bytes that differ at every place from `at` to `at + length` within one chunk, and agree just
// before and just after it unless that is the chunk's edge: a run, or the part of one that lies
// in the chunk.
struct Stretch {
    uint32_t at;                    // its first byte's place in the chunk
    uint32_t length;                // at least 1
    uint8_t firstA[RunDetailLimit]; // its first min(length, RunDetailLimit) bytes in File A
    uint8_t firstB[RunDetailLimit]; // and in File B
};

// Stretches one list holds: a reader whose chunk has more leaves the rest to the taker, so that
// files that differ at every other byte cost no more memory than any others. Each reader has
// ListsEach lists, so that it goes on reading while the taker has yet to take the chunks it
// listed last: with four, the readers of files that differ throughout waited for the taker at
// nearly every chunk, and the waits took nearly a third of the time.
constexpr uint32_t StretchesHeld = 1024;
constexpr uint32_t ListsEach = 16;

// What the taker is handed of one chunk, in file order, in one part or in several when its
// stretches do not fit one list.
struct ChunkPart {
    uint64_t offset; // the chunk's first byte, in both files
    uint32_t count;  // bytes of each file in the chunk
    const Stretch* stretches;
    uint32_t stretchCount; // in order, none before an earlier part's
    bool ends;             // the chunk's last part: it has no more stretches
};

// A pairing of reads: filled in by the caller, then its memory obtained before the reading and
// released after it.
struct PairedReads {
    FileHandle fileA, fileB;
    uint64_t length;    // bytes of each file read, from the start
    uint32_t chunkSize; // bytes of each file per chunk, at least 1
    uint32_t workers;   // threads reading, the calling thread among them; at least 1
    // Set by obtainChunks: the taker's chunk of each file and every worker's ListsEach lists of
    // StretchesHeld stretches, one after another (the taker uses only the first of lists[0]).
    // The other workers read into pieces on their own threads' stacks.
    uint8_t* chunkA;
    uint8_t* chunkB;
    Stretch* lists[MostWorkers];
};

// Obtains the taker's chunks and list and each other worker's list, for as many workers as there
// is work for (fewer when memory is short, which lowers `workers`); false, with nothing held,
// when the taker's cannot be had.
bool obtainChunks(PairedReads& reads);
void releaseChunks(PairedReads& reads);

enum PairedEnd {
    AllTaken,  // every chunk was taken
    TakerDone, // the taker asked for no more
    ReadFailed // a read failed or came back short: the chunks before it were taken
};
// Reads the chunks and hands each to `take(context, part)` in file order, on the calling thread,
// until all are taken or `take` returns false.
PairedEnd readInPairs(PairedReads& reads, bool (*take)(void* context, const ChunkPart& part),
                      void* context);
