// The two-file comparison: both files read side by side in blocks, the runs of differing bytes
// found a word at a time and listed where they end, and the percentage the files have in common.
#include "compare/engine.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/percent.h"
#include "files/files.h"
#include "base/text.h"

namespace {

constexpr uint32_t DetailLimit = RunDetailLimit; // most bytes of a run a row shows of each file
constexpr uint32_t Stretch = 4096;      // equal bytes are skipped this many at a time by memcmp
constexpr uint32_t ProgressSteps = 100; // a file run reads at most 1% of the data per block,
constexpr uint32_t SmallestPass = 4096; // but no less than this

// One comparison's own state, on the worker's stack for the length of one call. Sizes,
// positions and counts are 64-bit, so files of any size compare; within a block the scan works
// on 32-bit places, so the 64-bit sums are made once per run and per block, never per byte.
struct Comparison {
    const Run* job;   // the run this comparison is
    uint8_t* bufferA; // block buffers, BufferSize bytes each
    uint8_t* bufferB;
    uint64_t larger;             // the larger of the two sizes (equal sizes: both)
    uint64_t smaller;            // the smaller size: the bytes compared
    uint64_t differing;          // bytes not in common: the size difference and every run closed
    uint64_t position;           // offset, in both files, of the first byte of the block in hand
    uint64_t runStart;           // offset of the open run's first byte
    uint64_t runLength;          // length of the open run so far; 0 when no run is open
    uint64_t bytesRemaining;     // bytes still to compare
    uint8_t firstA[DetailLimit]; // the open run's first bytes, kept across block edges
    uint8_t firstB[DetailLimit];
    uint32_t rowCount; // rows listed, the "Start" row included: the next row's index
    bool unopenedA;    // File A could not be opened
    bool unopenedB;    // File B could not be opened
};

using Word = uint64_t;
constexpr Word LowSevens = 0x7F7F7F7F7F7F7F7F;

Word wordAt(const uint8_t* at) {
    Word word;
    std::memcpy(&word, at, sizeof word); // one unaligned load
    return word;
}

// 0x80 in every byte of `word` that is zero and 0 elsewhere; exact, with no false flags, so the
// first flag found is the first zero byte whatever the byte order.
Word zeroBytes(Word word) {
    return ~(((word & LowSevens) + LowSevens) | word | LowSevens);
}

// Place, in memory order, of the first non-zero byte of a non-zero word.
uint32_t firstSetByte(Word word) {
    if constexpr (std::endian::native == std::endian::little)
        return uint32_t(std::countr_zero(word)) / 8;
    else
        return uint32_t(std::countl_zero(word)) / 8;
}

// The first place from `at` where the two blocks differ, or `count` when they agree to the end.
uint32_t firstDifference(const uint8_t* a, const uint8_t* b, uint32_t at, uint32_t count) {
    while (count - at >= Stretch && std::memcmp(a + at, b + at, Stretch) == 0) at += Stretch;
    for (; count - at >= sizeof(Word); at += sizeof(Word)) {
        Word differing = wordAt(a + at) ^ wordAt(b + at);
        if (differing) return at + firstSetByte(differing);
    }
    while (at < count && a[at] == b[at]) ++at;
    return at;
}

// The first place from `at` where the two blocks agree, or `count` when they differ to the end.
uint32_t firstAgreement(const uint8_t* a, const uint8_t* b, uint32_t at, uint32_t count) {
    for (; count - at >= sizeof(Word); at += sizeof(Word)) {
        Word agreeing = zeroBytes(wordAt(a + at) ^ wordAt(b + at));
        if (agreeing) return at + firstSetByte(agreeing);
    }
    while (at < count && a[at] != b[at]) ++at;
    return at;
}

uint32_t shownBytes(uint64_t length) {
    return uint32_t(std::min<uint64_t>(length, DetailLimit));
}

void listRun(Comparison& run) {
    RunRow row = {run.runStart, run.runLength, {}, {}};
    uint32_t kept = shownBytes(run.runLength);
    std::memcpy(row.firstA, run.firstA, kept);
    std::memcpy(row.firstB, run.firstB, kept);
    writeRunRow(*run.job, run.rowCount++, row);
}

void closeRun(Comparison& run) {
    listRun(run);
    run.differing += run.runLength;
    run.runLength = 0;
}

// Keeps what the open run's row will show of the `n` differing bytes from `a` and `b`.
void keepFirstBytes(Comparison& run, const uint8_t* a, const uint8_t* b, uint32_t n) {
    uint32_t kept = shownBytes(run.runLength);
    uint32_t taken = std::min(n, DetailLimit - kept);
    std::memcpy(run.firstA + kept, a, taken);
    std::memcpy(run.firstB + kept, b, taken);
}

// Finds the runs of one block of `count` bytes. A run that ends in the block is closed there; a
// run still open at its end stays open for the next block, so block edges never split a run.
void scanBlock(Comparison& run, const uint8_t* a, const uint8_t* b, uint32_t count) {
    uint32_t at = 0;
    if (run.runLength == 0 && std::memcmp(a, b, count) == 0) at = count; // the common case
    while (at < count) {
        if (run.runLength == 0) {
            at = firstDifference(a, b, at, count);
            if (at == count) break;
            run.runStart = run.position + at;
        }
        uint32_t end = firstAgreement(a, b, at, count);
        keepFirstBytes(run, a + at, b + at, end - at);
        run.runLength += end - at;
        if (end == count) break;
        closeRun(run);
        at = end;
    }
    run.position += count;
}

bool readBlock(FileHandle file, uint8_t* into, uint32_t count) {
    return fileLayer.readBytes(file, into, count) == int64_t(count);
}

void showProgress(const Comparison& run) {
    run.job->control->bytesDone = run.smaller - run.bytesRemaining;
    run.job->control->progressPercent = wholePercent(run.smaller - run.bytesRemaining, run.smaller);
}

// The bytes a pass of the block loop reads from each file: at most 1% of the data, so that the
// progress never jumps by more than 1; files smaller than 100 passes of SmallestPass take fewer,
// larger steps, over in a moment. The rows do not depend on it.
uint32_t passSize(const Comparison& run, uint32_t blockSize) {
    uint64_t share = std::max<uint64_t>(run.smaller / ProgressSteps, SmallestPass);
    return uint32_t(std::min<uint64_t>(share, blockSize));
}

// Reads and scans both files to the end of the smaller one, block by block, until every byte is
// examined (Stopping), a read fails or comes back short (ReadError) or the user stops the run.
void compareContents(Comparison& run, FileHandle fileA, FileHandle fileB, uint32_t blockSize) {
    RunControl& control = *run.job->control;
    uint32_t pass = passSize(run, blockSize);
    do {
        uint32_t count = uint32_t(std::min<uint64_t>(pass, run.bytesRemaining));
        // A short block would be compared against whatever the buffers held before.
        if (!readBlock(fileA, run.bufferA, count) || !readBlock(fileB, run.bufferB, count)) {
            control.state = ReadError;
            return;
        }
        scanBlock(run, run.bufferA, run.bufferB, count);
        run.bytesRemaining -= count;
        showProgress(run);
    } while (run.bytesRemaining != 0 && control.state == Running);
    if (run.bytesRemaining != 0) return; // stopped by the user: the open run's end is unknown
    if (run.runLength != 0) closeRun(run);
    control.state = Stopping;
}

// Takes both sizes: ReadError when the system cannot tell either, Fault when either file is
// empty (nothing to have in common), in that order.
bool takeSizes(Comparison& run, FileHandle fileA, FileHandle fileB) {
    uint64_t sizeA = 0, sizeB = 0;
    if (!fileLayer.fileSize(fileA, &sizeA) || !fileLayer.fileSize(fileB, &sizeB)) {
        run.job->control->state = ReadError;
        return false;
    }
    if (!comparableSize(sizeA) || !comparableSize(sizeB)) {
        run.job->control->state = Fault;
        return false;
    }
    run.larger = std::max(sizeA, sizeB);
    run.smaller = std::min(sizeA, sizeB);
    run.differing = run.larger - run.smaller;
    run.bytesRemaining = run.smaller;
    run.job->control->bytesTotal = run.smaller;
    return true;
}

void compareOpenFiles(Comparison& run, FileHandle fileA, FileHandle fileB, uint32_t blockSize) {
    writeRow(*run.job, run.rowCount++, "Start", nullptr,
             run.differing == 0 ? "Files are the same size" : "Files are not the same size");
    compareContents(run, fileA, fileB, blockSize);
}

const char* unopenedFiles(const Comparison& run) {
    if (run.unopenedA && run.unopenedB) return "Error opening files A and B";
    return run.unopenedA ? "Error opening file A" : "Error opening file B";
}

void describeOutcome(const Comparison& run, char* text) {
    switch (run.job->control->state) {
    case Fault: return copyText("Fault", text);
    case OpenError: return copyText(unopenedFiles(run), text);
    case ReadError: return copyText("Error reading file", text);
    default: break;
    }
    if (run.differing == 0) return copyText("Same", text);
    char percent[12];
    formatDecimal(percentInCommon(run.larger, run.differing), percent);
    copyText("Files have ", text);
    appendText(appendText(text, percent), "% in common");
}

void releaseBuffers(Comparison& run) {
    releaseBytes(run.bufferA);
    releaseBytes(run.bufferB);
}

bool beginListing(Comparison& run) {
    const Run& job = *run.job;
    job.host->refreshControls();
    job.host->clearRows(*job.request);
    run.bufferA = fileLayer.obtainBlock(BufferSize);
    run.bufferB = run.bufferA ? fileLayer.obtainBlock(BufferSize) : nullptr;
    if (run.bufferB) return true;
    releaseBuffers(run);
    job.host->reportNotEnoughMemory();
    job.host->finishRows();
    endRun(job);
    return false;
}

void endListing(const Comparison& run) {
    char outcome[TextSize];
    describeOutcome(run, outcome);
    const Run& job = *run.job;
    writeRow(job, run.rowCount, job.control->stopRequested ? "Aborted" : "End", nullptr, outcome);
    job.host->finishRows();
    endRun(job);
}

} // namespace

bool comparableSize(uint64_t size) {
    return size != 0;
}

uint32_t compareFilesInBlocks(const Run& job, uint32_t blockSize) {
    // The state is Running already, set so by whoever started the run, or Stopping when a stop
    // came before this thread got going: setting Running here would lose that press.
    Comparison run = {};
    run.job = &job;
    if (!beginListing(run)) return 0;
    FileHandle fileA = fileLayer.openForReading(job.request->pathA);
    FileHandle fileB = fileLayer.openForReading(job.request->pathB); // both before either is judged
    run.unopenedA = !fileA;
    run.unopenedB = !fileB;
    if (!fileA || !fileB)
        job.control->state = OpenError;
    else if (takeSizes(run, fileA, fileB))
        compareOpenFiles(run, fileA, fileB, std::clamp(blockSize, 1u, BlockSize));
    if (fileA) fileLayer.closeFile(fileA);
    if (fileB) fileLayer.closeFile(fileB);
    releaseBuffers(run);
    uint32_t result =
        job.control->state == Stopping ? percentInCommon(run.larger, run.differing) : 0;
    endListing(run);
    return result;
}

uint32_t compareFiles(const Run& run) {
    return compareFilesInBlocks(run, BlockSize);
}
