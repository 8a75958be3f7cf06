// The engine's host in the native tests: rows are recorded for the tests to read back, and each
// call is logged with the job state it found, so that tests can check the order of a job's end.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "compare/job.h"

struct RecordedRow {
    uint32_t index;
    std::string first, second, third;
    bool operator==(const RecordedRow&) const = default;
};
// Rows print as their cells in a failed expectation.
void PrintTo(const RecordedRow& row, std::ostream* out);

// What a twin row carries besides its three cells.
struct RecordedTwin {
    uint32_t index;
    uint32_t copySet;
    uint64_t sizeA, sizeB;
    bool operator==(const RecordedTwin&) const = default;
};

// The "Start" row of two files of these sizes, and the row of the bytes past the shorter one.
RecordedRow startRow(uint64_t sizeA, uint64_t sizeB);
RecordedRow tailRow(uint32_t index, uint64_t sizeA, uint64_t sizeB);

// One call of a host operation, with the job's state and stop request as it found them.
struct HostCall {
    std::string name;
    uint32_t runState;
    uint32_t abortRequested;
    bool operator==(const HostCall&) const = default;
};

struct Recorder {
    std::vector<RecordedRow> rows; // every row as its cells, twin rows with their percentage
    std::vector<RecordedTwin> twins;
    std::vector<std::pair<CopyName, CopyName>> copyNames; // per twin row, File A's and File B's
    std::vector<HostCall> calls;
    int clears = 0;
    int refreshes = 0;
    int memoryReports = 0;
    int finishes = 0;
    // The panel's progress and file name as each row was written, "percent name".
    std::vector<std::string> progressAtRows;
    // Called after each row is recorded, so that a test can act at a chosen row (a stop).
    std::function<void()> afterRow;
    // The most rows kept at once, as a host out of memory keeps them: each row past it is
    // refused; -1, every row is kept. The jobs the fixtures start keep it until a test sets it
    // back.
    int mostRows = -1;
    std::vector<RecordedRow> refused; // the rows refused, in order: a store shows the latest
};

extern Recorder recorder;

// The job the tests start: its request and control, with the recorder as its host.
extern JobRequest testRequest;
extern JobControl testControl;
extern const JobHost recordingHost;
Job testJob();
