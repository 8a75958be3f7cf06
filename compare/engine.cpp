// The two-file comparison: both files read side by side in chunks on every core, the stretches
// of differing bytes found a word at a time by the readers, joined into runs in file order and
// listed where they end, and the percentage the files have in common.
#include "compare/engine.h"

#include <algorithm>
#include <cstring>

#include "base/percent.h"
#include "base/text.h"
#include "base/workers.h"
#include "compare/paired_reads.h"
#include "compare/run_row.h"
#include "files/files.h"

namespace {

constexpr uint32_t DetailLimit = RunDetailLimit; // most bytes of a run a row shows of each file
constexpr uint32_t ProgressSteps = 100; // a comparison reads at most 1% of the data per block,
constexpr uint32_t SmallestPass = 4096; // but no less than this
// A comparison reads on every core, but gives no worker less than this: a thread costs more to
// start than a smaller share takes to read.
constexpr uint64_t LeastShare = 1 << 20;

// One comparison's own state, on the worker's stack for the length of one call. Sizes,
// positions and counts are 64-bit, so files of any size compare; within a chunk the readers work
// on 32-bit places, so the 64-bit sums are made once per stretch, never per byte.
struct Comparison {
    const Job* job;              // the job this comparison is
    uint64_t sizeA, sizeB;       // the sizes at the start, which must hold to the end
    uint64_t larger;             // the larger of the two sizes (equal sizes: both)
    uint64_t smaller;            // the smaller size: the bytes compared
    bool longerIsA;              // sizes differ and File A is the longer
    uint64_t differing;          // bytes not in common: the size difference and every run closed
    uint64_t position;           // offset, in both files, where the chunks taken so far end
    uint64_t runStart;           // offset of the open run's first byte
    uint64_t runLength;          // length of the open run so far; 0 when no run is open
    uint64_t bytesRemaining;     // bytes still to compare
    uint8_t firstA[DetailLimit]; // the open run's first bytes, kept across block edges
    uint8_t firstB[DetailLimit];
    uint32_t rowCount; // rows listed, the "Start" row included: the next row's index
    bool unopenedA;    // File A could not be opened
    bool unopenedB;    // File B could not be opened
    bool unobtained;   // the memory for the chunks could not be had: no rows
};

uint32_t shownBytes(uint64_t length) {
    return uint32_t(std::min<uint64_t>(length, DetailLimit));
}

void listRun(Comparison& comparison) {
    RunRow row = {comparison.runStart, comparison.runLength, {}, {}};
    uint32_t kept = shownBytes(comparison.runLength);
    std::memcpy(row.firstA, comparison.firstA, kept);
    std::memcpy(row.firstB, comparison.firstB, kept);
    writeRunRow(*comparison.job, comparison.rowCount++, row);
}

void closeRun(Comparison& comparison) {
    listRun(comparison);
    comparison.differing += comparison.runLength;
    comparison.runLength = 0;
}

// Keeps what the open run's row will show of the `n` differing bytes from `a` and `b`.
void keepFirstBytes(Comparison& comparison, const uint8_t* a, const uint8_t* b, uint32_t n) {
    uint32_t kept = shownBytes(comparison.runLength);
    uint32_t taken = std::min(n, DetailLimit - kept);
    std::memcpy(comparison.firstA + kept, a, taken);
    std::memcpy(comparison.firstB + kept, b, taken);
}

// Adds a stretch of differing bytes at `start` to the runs: it grows the open run when the two
// meet (at a chunk's edge), else the open run ended before it and is listed first.
void addStretch(Comparison& comparison, uint64_t start, const Stretch& stretch) {
    if (comparison.runLength != 0 && comparison.runStart + comparison.runLength != start)
        closeRun(comparison);
    if (comparison.runLength == 0) comparison.runStart = start;
    keepFirstBytes(comparison, stretch.firstA, stretch.firstB, shownBytes(stretch.length));
    comparison.runLength += stretch.length;
}

void showProgress(const Comparison& comparison) {
    comparison.job->control->bytesDone = comparison.smaller - comparison.bytesRemaining;
    comparison.job->control->progressPercent =
        wholePercent(comparison.smaller - comparison.bytesRemaining, comparison.smaller);
}

// The bytes a pass of the block loop reads from each file: at most 1% of the data, so that the
// progress never jumps by more than 1; files smaller than 100 passes of SmallestPass take fewer,
// larger steps, over in a moment. The rows do not depend on it.
uint32_t passSize(const Comparison& comparison, uint32_t blockSize) {
    uint64_t share = std::max<uint64_t>(comparison.smaller / ProgressSteps, SmallestPass);
    return uint32_t(std::min<uint64_t>(share, blockSize));
}

// Takes the stretches of the next chunk, or of its next part, in file order. At the chunk's end
// the open run is listed unless it reaches that end, where the next chunk may go on with it;
// false once the user stopped the job, or its rows found no more memory.
bool takeChunk(void* context, const ChunkPart& part) {
    Comparison& comparison = *static_cast<Comparison*>(context);
    for (uint32_t place = 0; place < part.stretchCount; ++place)
        addStretch(comparison, part.offset + part.stretches[place].at, part.stretches[place]);
    if (!part.ends) return true;
    comparison.position = part.offset + part.count;
    if (comparison.runLength != 0 &&
        comparison.runStart + comparison.runLength != comparison.position)
        closeRun(comparison);
    comparison.bytesRemaining -= part.count;
    showProgress(comparison);
    return comparison.job->control->state == Running && !comparison.job->control->memoryRefused;
}

// Scans both files to the end of the smaller one, chunk by chunk, until every byte is examined
// (Stopping), a read fails or comes back short (ReadError) or the user stops the job. The chunks
// are read by every worker at once and scanned here in file order.
void compareContents(Comparison& comparison, PairedReads& reads) {
    JobControl& control = *comparison.job->control;
    if (readInPairs(reads, takeChunk, &comparison) == ReadFailed) {
        control.state = ReadError;
        return;
    }
    if (comparison.bytesRemaining != 0)
        return; // stopped by the user: the open run's end is unknown
    if (comparison.runLength != 0) closeRun(comparison);
    control.state = Stopping;
}

// Takes both sizes: ReadError when the system cannot tell either, Fault when either file is
// empty (nothing to have in common), in that order.
bool takeSizes(Comparison& comparison, FileHandle fileA, FileHandle fileB) {
    uint64_t sizeA = 0, sizeB = 0;
    if (!fileLayer.fileSize(fileA, &sizeA) || !fileLayer.fileSize(fileB, &sizeB)) {
        comparison.job->control->state = ReadError;
        return false;
    }
    if (!comparableSize(sizeA) || !comparableSize(sizeB)) {
        comparison.job->control->state = Fault;
        return false;
    }
    comparison.longerIsA = sizeA > sizeB;
    comparison.sizeA = sizeA;
    comparison.sizeB = sizeB;
    comparison.larger = std::max(sizeA, sizeB);
    comparison.smaller = std::min(sizeA, sizeB);
    comparison.differing = comparison.larger - comparison.smaller;
    comparison.bytesRemaining = comparison.smaller;
    comparison.job->control->bytesTotal = comparison.smaller;
    return true;
}

// Whether both files still have the sizes taken at the start. A file that grew while it was read
// has bytes the comparison never saw, so "Same" would be a guess.
bool sizesHeld(const Comparison& comparison, FileHandle fileA, FileHandle fileB) {
    uint64_t sizeA = 0, sizeB = 0;
    return fileLayer.fileSize(fileA, &sizeA) && fileLayer.fileSize(fileB, &sizeB) &&
           sizeA == comparison.sizeA && sizeB == comparison.sizeB;
}

// The chunks' memory first, so that a job without it shows no rows but its closing row.
void compareOpenFiles(Comparison& comparison, FileHandle fileA, FileHandle fileB,
                      uint32_t blockSize, uint32_t workers) {
    PairedReads reads = {};
    reads.fileA = fileA;
    reads.fileB = fileB;
    reads.length = comparison.smaller;
    reads.chunkSize = passSize(comparison, blockSize);
    reads.workers =
        workers
            ? workers
            : uint32_t(std::min<uint64_t>(coresOfMachine(), comparison.smaller / LeastShare + 1));
    if (!obtainChunks(reads)) {
        comparison.unobtained = true;
        return;
    }
    char sizes[TextSize];
    describeSizes(comparison.sizeA, comparison.sizeB, sizes);
    writeRow(*comparison.job, comparison.rowCount++, "Start", nullptr, sizes);
    compareContents(comparison, reads);
    releaseChunks(reads);
    JobControl& control = *comparison.job->control;
    if (control.state == Stopping && comparison.bytesRemaining == 0 &&
        !sizesHeld(comparison, fileA, fileB))
        control.state = ReadError;
}

void describeOutcome(const Comparison& comparison, char* text) {
    switch (comparison.job->control->state) {
    case Fault: return copyText("Fault", text);
    case OpenError:
        return copyText(unopenedFiles(comparison.unopenedA, comparison.unopenedB), text);
    case ReadError: return copyText("Error reading file", text);
    default: break;
    }
    if (comparison.differing == 0) return copyText("Same", text);
    char percent[12];
    formatDecimal(percentInCommon(comparison.larger, comparison.differing), percent);
    copyText("Files have ", text);
    appendText(appendText(text, percent), "% in common");
}

void beginListing(const Job& job) {
    job.host->refreshControls();
    job.host->clearRows(*job.request);
}

// The bytes past the end of the shorter file are a row of their own, once the comparison has
// reached that end: they are in one file only, so nothing of them can be in common.
void listTail(Comparison& comparison) {
    if (comparison.job->control->state != Stopping || comparison.position != comparison.smaller ||
        comparison.larger == comparison.smaller)
        return;
    char position[RunNumberSize], length[RunNumberSize];
    formatDecimal(comparison.smaller, position);
    formatDecimal(comparison.larger - comparison.smaller, length);
    writeRow(*comparison.job, comparison.rowCount++, position, length,
             comparison.longerIsA ? "Only in File A" : "Only in File B");
}

void endListing(Comparison& comparison) {
    listTail(comparison);
    char outcome[TextSize];
    describeOutcome(comparison, outcome);
    const Job& job = *comparison.job;
    if (comparison.unobtained) {
        job.host->reportNotEnoughMemory();
        copyText(NotEnoughMemory, outcome); // every job ends with its closing row
    } else if (job.control->memoryRefused) {
        copyText(NotEnoughMemory, outcome); // the rows found stay: each is a run of the files
    }
    writeRow(job, comparison.rowCount, job.control->stopRequested ? "Aborted" : "End", nullptr,
             outcome);
    job.host->finishRows();
    endJob(job);
}

} // namespace

void describeSizes(uint64_t sizeA, uint64_t sizeB, char* text) {
    if (sizeA == sizeB) return copyText("Files are the same size", text);
    char shownA[32], shownB[32];
    formatGrouped(sizeA, shownA);
    formatGrouped(sizeB, shownB);
    copyText("Files are not the same size: ", text);
    appendText(appendText(appendText(appendText(text, shownA), " and "), shownB), " bytes");
}

bool comparableSize(uint64_t size) {
    return size != 0;
}

uint32_t compareFilesOn(const Job& job, uint32_t blockSize, uint32_t workers) {
    // The state is Running already, set so by whoever started the job, or Stopping when a stop
    // came before this thread got going: setting Running here would lose that press.
    Comparison comparison = {};
    comparison.job = &job;
    beginListing(job);
    FileHandle fileA, fileB;
    bool opened = openBothFiles(job, &fileA, &fileB);
    comparison.unopenedA = !fileA;
    comparison.unopenedB = !fileB;
    if (opened && takeSizes(comparison, fileA, fileB))
        compareOpenFiles(comparison, fileA, fileB, std::clamp(blockSize, 1u, BlockSize), workers);
    if (fileA) fileLayer.closeFile(fileA);
    if (fileB) fileLayer.closeFile(fileB);
    uint32_t result = job.control->state == Stopping
                          ? percentInCommon(comparison.larger, comparison.differing)
                          : 0;
    endListing(comparison);
    return result;
}

uint32_t compareFilesInBlocks(const Job& job, uint32_t blockSize) {
    return compareFilesOn(job, blockSize, 0);
}

uint32_t compareFiles(const Job& job) {
    return compareFilesInBlocks(job, BlockSize);
}

bool openBothFiles(const Job& job, FileHandle* fileA, FileHandle* fileB) {
    *fileA = fileLayer.openForReading(job.request->pathA, job.control->unopened[0]);
    *fileB = fileLayer.openForReading(job.request->pathB, job.control->unopened[1]);
    if (*fileA && *fileB) return true;
    job.control->state = OpenError;
    return false;
}

const char* unopenedFiles(bool unopenedA, bool unopenedB) {
    if (unopenedA && unopenedB) return "Error opening files A and B";
    return unopenedA ? "Error opening file A" : "Error opening file B";
}
