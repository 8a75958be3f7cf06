// The two-file comparison: both files read side by side in blocks, the runs of differing bytes
// found a word at a time and listed where they end, and the percentage the files have in common.
#include "compare/engine.h"

#include <algorithm>
#include <cstring>

#include "app/state.h"
#include "base/percent.h"
#include "base/text.h"
#include "compare/block_scan.h"
#include "compare/run_row.h"

namespace {

constexpr uint32_t DetailLimit = RunDetailLimit; // most bytes of a run a row shows of each file
constexpr uint32_t ProgressSteps = 100; // a file run reads at most 1% of the data per block,
constexpr uint32_t SmallestPass = 4096; // but no less than this

// One comparison's own state, on the worker's stack for the length of one call. Sizes,
// positions and counts are 64-bit, so files of any size compare; within a block the scan works
// on 32-bit places, so the 64-bit sums are made once per run and per block, never per byte.
struct Comparison {
    bool listing;                // FileMode: every run becomes a row
    uint64_t larger;             // the larger of the two sizes (equal sizes: both)
    uint64_t smaller;            // the smaller size: the bytes compared
    bool longerIsA;              // sizes differ and File A is the longer
    uint64_t differing;          // bytes not in common: the size difference and every run closed
    uint64_t position;           // offset, in both files, of the first byte of the block in hand
    uint64_t runStart;           // offset of the open run's first byte
    uint64_t runLength;          // length of the open run so far; 0 when no run is open
    uint8_t firstA[DetailLimit]; // the open run's first bytes, kept across block edges
    uint8_t firstB[DetailLimit];
    uint32_t rowCount; // rows listed, the "Start" row included: the next row's index
    bool unopenedA;    // File A could not be opened
    bool unopenedB;    // File B could not be opened
};

uint32_t shownBytes(uint64_t length) {
    return uint32_t(std::min<uint64_t>(length, DetailLimit));
}

void listRun(Comparison& run) {
    RunRow row = {run.runStart, run.runLength, {}, {}};
    uint32_t kept = shownBytes(run.runLength);
    std::memcpy(row.firstA, run.firstA, kept);
    std::memcpy(row.firstB, run.firstB, kept);
    writeRunRow(run.rowCount++, row);
}

void closeRun(Comparison& run) {
    if (run.listing) listRun(run);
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
    app.progressPercent = wholePercent(run.smaller - app.bytesRemaining, run.smaller);
}

// The bytes a pass of the block loop reads from each file. A file run reads at most 1% of the
// data per pass, so that its progress never jumps by more than 1; files smaller than 100
// passes of SmallestPass take fewer, larger steps, over in a moment. The rows do not depend on it.
uint32_t passSize(const Comparison& run, uint32_t blockSize) {
    if (!run.listing) return blockSize;
    uint64_t share = std::max<uint64_t>(run.smaller / ProgressSteps, SmallestPass);
    return uint32_t(std::min<uint64_t>(share, blockSize));
}

// Reads and scans both files to the end of the smaller one, block by block, until every byte is
// examined (Stopping), a read fails or comes back short (ReadError) or the user stops the run.
void compareContents(Comparison& run, FileHandle fileA, FileHandle fileB, uint32_t blockSize) {
    uint32_t pass = passSize(run, blockSize);
    do {
        uint32_t count = uint32_t(std::min<uint64_t>(pass, app.bytesRemaining));
        // A short block would be compared against whatever the buffers held before.
        if (!readBlock(fileA, app.bufferA, count) || !readBlock(fileB, app.bufferB, count)) {
            app.runState = ReadError;
            return;
        }
        scanBlock(run, app.bufferA, app.bufferB, count);
        app.bytesRemaining -= count;
        if (run.listing) showProgress(run);
    } while (app.bytesRemaining != 0 && app.runState == Running);
    if (app.bytesRemaining != 0) return; // stopped by the user: the open run's end is unknown
    if (run.runLength != 0) closeRun(run);
    app.runState = Stopping;
}

// Takes both sizes: ReadError when the system cannot tell either, Fault when either file is
// empty (nothing to have in common), in that order.
bool takeSizes(Comparison& run, FileHandle fileA, FileHandle fileB) {
    uint64_t sizeA = 0, sizeB = 0;
    if (!fileLayer.fileSize(fileA, &sizeA) || !fileLayer.fileSize(fileB, &sizeB)) {
        app.runState = ReadError;
        return false;
    }
    if (!comparableSize(sizeA) || !comparableSize(sizeB)) {
        app.runState = Fault;
        return false;
    }
    run.longerIsA = sizeA > sizeB;
    run.larger = std::max(sizeA, sizeB);
    run.smaller = std::min(sizeA, sizeB);
    run.differing = run.larger - run.smaller;
    app.bytesRemaining = run.smaller;
    return true;
}

// "Files are not the same size: 1,234 and 1,300 bytes", File A's size first.
void describeSizes(const Comparison& run, char* text) {
    if (run.larger == run.smaller) return copyText("Files are the same size", text);
    char sizeA[32], sizeB[32];
    formatGrouped(run.longerIsA ? run.larger : run.smaller, sizeA);
    formatGrouped(run.longerIsA ? run.smaller : run.larger, sizeB);
    copyText("Files are not the same size: ", text);
    appendText(appendText(appendText(appendText(text, sizeA), " and "), sizeB), " bytes");
}

void compareOpenFiles(Comparison& run, FileHandle fileA, FileHandle fileB, uint32_t blockSize) {
    if (run.listing) {
        char sizes[TextSize];
        describeSizes(run, sizes);
        writeRow(run.rowCount++, "Start", nullptr, sizes);
    }
    // Quick Dir reads no pair of unequal size; the state stays Running, so the pair gives 0.
    if (app.compareMode == QuickDirMode && run.larger != run.smaller) return;
    compareContents(run, fileA, fileB, blockSize);
}

const char* unopenedFiles(const Comparison& run) {
    if (run.unopenedA && run.unopenedB) return "Error opening files A and B";
    return run.unopenedA ? "Error opening file A" : "Error opening file B";
}

void describeOutcome(const Comparison& run, char* text) {
    switch (app.runState) {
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

bool beginListing(WindowHandle mainWindow) {
    refreshControls(mainWindow);
    clearRows();
    if (obtainBuffers()) return true;
    finishRows();
    endRun(mainWindow);
    return false;
}

// The bytes past the end of the shorter file are a row of their own, once the comparison has
// reached that end: they are in one file only, so nothing of them can be in common.
void listTail(Comparison& run) {
    if (app.runState != Stopping || run.position != run.smaller || run.larger == run.smaller)
        return;
    char position[RunNumberSize], length[RunNumberSize];
    formatDecimal(run.smaller, position);
    formatDecimal(run.larger - run.smaller, length);
    writeRow(run.rowCount++, position, length, run.longerIsA ? "Only in File A" : "Only in File B");
}

void endListing(Comparison& run, WindowHandle mainWindow) {
    listTail(run);
    char outcome[TextSize];
    describeOutcome(run, outcome);
    writeRow(run.rowCount, app.abortRequested ? "Aborted" : "End", nullptr, outcome);
    releaseBuffers();
    finishRows();
    endRun(mainWindow);
}

} // namespace

bool comparableSize(uint64_t size) {
    return size != 0;
}

bool obtainBuffers() {
    app.bufferA = fileLayer.obtainBlock(BufferSize);
    app.bufferB = app.bufferA ? fileLayer.obtainBlock(BufferSize) : nullptr;
    if (app.bufferB) return true;
    reportNotEnoughMemory();
    releaseBuffers();
    return false;
}

void releaseBuffers() {
    if (app.bufferA) fileLayer.releaseBlock(app.bufferA);
    if (app.bufferB) fileLayer.releaseBlock(app.bufferB);
    app.bufferA = app.bufferB = nullptr;
}

void endRun(WindowHandle mainWindow) {
    // The request is forgotten before Idle shows: from Idle on, the user may start the next run
    // and press Abort at once, and forgetting the request after that would lose the press.
    app.abortRequested = 0;
    app.runState = Idle;
    refreshControls(mainWindow);
}

uint32_t compareFilesInBlocks(WindowHandle mainWindow, uint32_t blockSize) {
    Comparison run = {};
    run.listing = app.compareMode == FileMode;
    // Each pair of a search starts Running after the last pair's end state. A file run is Running
    // already, set so by whoever started it, or Stopping when Abort was pressed before this
    // thread got going: setting Running here would lose that press.
    if (!run.listing) app.runState = Running;
    if (run.listing && !beginListing(mainWindow)) return 0;
    FileHandle fileA = fileLayer.openForReading(app.pathA);
    FileHandle fileB = fileLayer.openForReading(app.pathB); // both opened before either is judged
    run.unopenedA = !fileA;
    run.unopenedB = !fileB;
    if (!fileA || !fileB)
        app.runState = OpenError;
    else if (takeSizes(run, fileA, fileB))
        compareOpenFiles(run, fileA, fileB, std::clamp(blockSize, 1u, BlockSize));
    if (fileA) fileLayer.closeFile(fileA);
    if (fileB) fileLayer.closeFile(fileB);
    uint32_t result = app.runState == Stopping ? percentInCommon(run.larger, run.differing) : 0;
    if (run.listing) endListing(run, mainWindow);
    return result;
}

uint32_t compareFiles(WindowHandle mainWindow) {
    return compareFilesInBlocks(mainWindow, BlockSize);
}
