// The File-mode run with moved bytes allowed: both files opened and sized as the plain comparison
// takes them, aligned, and the stretches between the shared runs listed in the order of both.
#include "compare/moved.h"

#include <algorithm>

#include "base/text.h"
#include "compare/engine.h"
#include "compare/run_row.h"
#include "files/files.h"

namespace {

struct MovedComparison {
    const Job* job;
    uint64_t sizeA, sizeB;
    uint32_t rowCount; // rows listed, the Start row included: the next row's index
    bool unopenedA, unopenedB;
    bool unobtained; // the alignment's memory could not be had
    bool stopped;    // the user stopped the alignment: nothing is known of the share
    uint64_t shared; // the aligned bytes, once the alignment ran to its end
};

int64_t readOpenFile(void* context, uint64_t offset, uint8_t* into, uint32_t count) {
    return fileLayer.readAt(reinterpret_cast<FileHandle>(context), offset, into, count);
}

// The first bytes of a stretch of `length` bytes at `position`, for its row; false when the read
// failed.
bool readFirst(FileHandle file, uint64_t position, uint64_t length, uint8_t* into) {
    uint32_t count = uint32_t(std::min<uint64_t>(length, RunDetailLimit));
    return count == 0 || fileLayer.readAt(file, position, into, count) == int64_t(count);
}

// A row for the stretch from the end of one run (or the start) to the next run (or the end);
// false when its bytes could not be read.
bool listStretch(MovedComparison& comparison, FileHandle fileA, FileHandle fileB,
                 const MovedRow& stretch) {
    if (stretch.lengthA == 0 && stretch.lengthB == 0) return true;
    MovedRow row = stretch;
    if (!readFirst(fileA, row.positionA, row.lengthA, row.firstA) ||
        !readFirst(fileB, row.positionB, row.lengthB, row.firstB))
        return false;
    char position[MovedNumberSize], length[MovedNumberSize], details[TextSize];
    formatMovedCells(row, position, length, details);
    writeRow(*comparison.job, comparison.rowCount++, position, length, details);
    return true;
}

// Lists what lies between the runs, and the tail after the last; stops at a failed read, a stop
// or rows the host can no longer keep.
void listStretches(MovedComparison& comparison, FileHandle fileA, FileHandle fileB,
                   const Alignment& alignment) {
    JobControl& control = *comparison.job->control;
    uint64_t endA = 0, endB = 0;
    for (uint32_t place = 0; place <= alignment.count; ++place) {
        const SharedRun run = place < alignment.count
                                  ? alignment.runs[place]
                                  : SharedRun{comparison.sizeA, comparison.sizeB, 0};
        if (control.state != Running || control.memoryRefused) return;
        if (!listStretch(comparison, fileA, fileB,
                         {endA, endB, run.positionA - endA, run.positionB - endB, {}, {}})) {
            control.state = ReadError;
            return;
        }
        endA = run.positionA + run.length, endB = run.positionB + run.length;
    }
    control.state = Stopping;
}

void alignOpenFiles(MovedComparison& comparison, FileHandle fileA, FileHandle fileB,
                    const AlignmentSettings& settings) {
    JobControl& control = *comparison.job->control;
    control.bytesTotal = comparison.sizeA + comparison.sizeB;
    char sizes[TextSize];
    describeSizes(comparison.sizeA, comparison.sizeB, sizes);
    Alignment alignment = alignSources(fileSource(fileA, comparison.sizeA),
                                       fileSource(fileB, comparison.sizeB), settings, &control);
    switch (alignment.end) {
    case AlignmentEnd::NoMemory: comparison.unobtained = true; return;
    case AlignmentEnd::ReadFailed: control.state = ReadError; return;
    case AlignmentEnd::Stopped: comparison.stopped = true; return;
    case AlignmentEnd::Aligned: break;
    }
    writeRow(*comparison.job, comparison.rowCount++, "Start", nullptr, sizes);
    listStretches(comparison, fileA, fileB, alignment);
    comparison.shared = alignment.shared;
    releaseAlignment(alignment);
}

bool takeSizes(MovedComparison& comparison, FileHandle fileA, FileHandle fileB) {
    JobControl& control = *comparison.job->control;
    if (!fileLayer.fileSize(fileA, &comparison.sizeA) ||
        !fileLayer.fileSize(fileB, &comparison.sizeB)) {
        control.state = ReadError;
        return false;
    }
    if (!comparableSize(comparison.sizeA) || !comparableSize(comparison.sizeB)) {
        control.state = Fault;
        return false;
    }
    return true;
}

// Whether both files still have the sizes taken at the start, as the plain comparison asks.
bool sizesHeld(const MovedComparison& comparison, FileHandle fileA, FileHandle fileB) {
    uint64_t sizeA = 0, sizeB = 0;
    return fileLayer.fileSize(fileA, &sizeA) && fileLayer.fileSize(fileB, &sizeB) &&
           sizeA == comparison.sizeA && sizeB == comparison.sizeB;
}

void describeOutcome(const MovedComparison& comparison, char* text) {
    switch (comparison.job->control->state) {
    case Fault: return copyText("Fault", text);
    case OpenError:
        return copyText(unopenedFiles(comparison.unopenedA, comparison.unopenedB), text);
    case ReadError: return copyText("Error reading file", text);
    default: break;
    }
    if (comparison.unobtained || comparison.job->control->memoryRefused)
        return copyText(NotEnoughMemory, text);
    if (comparison.stopped) return copyText("", text);
    if (comparison.shared == comparison.sizeA && comparison.sizeA == comparison.sizeB)
        return copyText("Same", text);
    char percent[12];
    formatDecimal(sharedPercent(comparison.shared, comparison.sizeA, comparison.sizeB), percent);
    copyText("Files have ", text);
    appendText(appendText(text, percent), "% shared content");
}

} // namespace

ByteSource fileSource(FileHandle file, uint64_t size) {
    return {readOpenFile, reinterpret_cast<void*>(file), size};
}

uint32_t compareMovedFilesWith(const Job& job, const AlignmentSettings& settings) {
    MovedComparison comparison = {};
    comparison.job = &job;
    job.host->refreshControls();
    job.host->clearRows(*job.request);
    FileHandle fileA, fileB;
    bool opened = openBothFiles(job, &fileA, &fileB);
    comparison.unopenedA = !fileA;
    comparison.unopenedB = !fileB;
    if (opened && takeSizes(comparison, fileA, fileB))
        alignOpenFiles(comparison, fileA, fileB, settings);
    if (job.control->state == Stopping && !sizesHeld(comparison, fileA, fileB))
        job.control->state = ReadError;
    if (fileA) fileLayer.closeFile(fileA);
    if (fileB) fileLayer.closeFile(fileB);
    bool whole = job.control->state == Stopping && !comparison.unobtained && !comparison.stopped;
    uint32_t result =
        whole ? sharedPercent(comparison.shared, comparison.sizeA, comparison.sizeB) : 0;
    char outcome[TextSize];
    describeOutcome(comparison, outcome);
    if (comparison.unobtained) job.host->reportNotEnoughMemory();
    writeRow(job, comparison.rowCount, job.control->stopRequested ? "Aborted" : "End", nullptr,
             outcome);
    job.host->finishRows();
    endJob(job);
    return result;
}

uint32_t compareMovedFiles(const Job& job) {
    return compareMovedFilesWith(job, ProgramAlignment);
}
