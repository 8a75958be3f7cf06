// The shared content of two files: the runs of at least SharedRunLength bytes that both hold in
// the same order, wherever each file has them (bytes inserted, deleted or changed between them),
// every byte of every run compared. The second measure beside "in common", which counts only bytes
// at the same position: one byte inserted near the start leaves a file nothing in common with its
// old self, yet nearly all of it shared.
#pragma once

#include <array>
#include <cstdint>

#include "compare/job.h"

// A run counts as shared only from this many bytes on: shorter likenesses (a repeated word, a
// row's common prefix) are chance rather than moved content.
constexpr uint32_t SharedRunLength = 32;
// The program's mean spacing of the anchors (content-chosen places where a run is looked up) in
// files small enough; larger files take a wider spacing to stay within the memory bound.
constexpr uint32_t AnchorGap = 256;
// The program's bytes per cached page of each file, and the bound of the index and the runs.
constexpr uint32_t AlignmentPage = 1 << 20;
constexpr uint64_t AlignmentMemory = 96ull << 20;

// Where the alignment reads a file: `readAt` as the file layer's (bytes that arrived, fewer only
// at the end, -1 when the read failed), on `context`.
struct ByteSource {
    int64_t (*readAt)(void* context, uint64_t offset, uint8_t* into, uint32_t count);
    void* context;
    uint64_t size;
};

// How the alignment works; the program's values above. The tests shrink the pages to show runs
// across their edges and the spacing to 1 (every place an anchor) to meet a brute-force reference.
struct AlignmentSettings {
    uint32_t anchorGap;   // a power of two
    uint32_t pageSize;    // at least SharedRunLength
    uint64_t memoryBound; // bytes for the index of the smaller file and the runs found
};
constexpr AlignmentSettings ProgramAlignment = {AnchorGap, AlignmentPage, AlignmentMemory};

// One shared run: `length` bytes equal at positionA in File A and positionB in File B.
struct SharedRun {
    uint64_t positionA;
    uint64_t positionB;
    uint64_t length;
};

enum class AlignmentEnd : uint8_t { Aligned, ReadFailed, NoMemory, Stopped };

// What an alignment found: the runs in the order of both files (each starts at or after the end of
// the one before in both), owned by the result (releaseAlignment gives them back).
struct Alignment {
    SharedRun* runs;
    uint32_t count;
    uint64_t shared; // the bytes of all runs: the same count in each file
    AlignmentEnd end;
};

// Aligns `a` with `b` for the job `control` runs (null: none): between pages it ends the
// alignment as Stopped once the job is no longer Running; with `showsProgress`, its bytesDone
// grows by the bytes scanned, up to the two sizes, with progressPercent of its bytesTotal (a job
// that aligns many pairs tells its own progress).
Alignment alignSources(const ByteSource& a, const ByteSource& b, const AlignmentSettings& settings,
                       JobControl* control, bool showsProgress = true);
void releaseAlignment(Alignment& alignment);

// A number for each byte value, from a fixed sequence, for gear hashes: shifted one place per
// byte, such a hash forgets each byte once it has passed the top, so its value depends on the
// last bytes alone (as many as its bits) and two files choose the same places in shared content.
constexpr std::array<uint64_t, 256> makeGearNumbers() {
    std::array<uint64_t, 256> gear = {};
    uint64_t state = 0x243F6A8885A308D3ull;
    for (uint64_t& number : gear) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t mixed = (state ^ (state >> 30)) * 0xBF58476D1CE4E5B9ull;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
        number = mixed ^ (mixed >> 31);
    }
    return gear;
}
constexpr std::array<uint64_t, 256> GearNumbers = makeGearNumbers();

// A 64-bit hash of `count` bytes, for looking up runs and chunks that are then compared.
uint64_t hashBytes(const uint8_t* bytes, uint32_t count);

// The whole percentage of the larger size that the shared runs hold, rounded down.
uint32_t sharedPercent(uint64_t shared, uint64_t sizeA, uint64_t sizeB);
