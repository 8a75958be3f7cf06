// A job as the engine takes it: the request (what to compare, filled in before the job starts),
// the control (what the job and whoever started it share while it goes) and the host (where its
// rows go). The window program, the console companion and the tests each make their own, so the
// engine never touches a window or a terminal.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/limits.h"
#include "base/percent.h"

// What a job is doing.
enum JobState : uint32_t {
    Idle = 0,      // no job is under way
    Running = 1,   // a comparison or search is under way
    Stopping = 2,  // the data is all compared, or a stop was asked for
    Fault = 5,     // a file is empty: nothing to compare
    OpenError = 6, // File A or File B (or both) cannot be opened
    ReadError = 7, // a read failed or came back short, or a file's size could not be told
};

// The modes; the window's mode switch steps 0 -> 1 -> 2 -> 0.
enum CompareMode : uint32_t {
    FileMode = 0,      // compare File A with File B and list every run of differing bytes
    DirectoryMode = 1, // compare every pair of files in one folder and list the twins
    QuickDirMode = 2,  // as DirectoryMode, but only files of equal size are compared
};

// The one text every part shows when memory runs out.
constexpr char NotEnoughMemory[] = "Not enough memory";

// The most folders one search takes.
constexpr uint32_t MostFolders = 64;
// No folder of the search is the reference.
constexpr uint32_t NoReference = 0xFFFFFFFF;

struct JobRequest {
    uint32_t mode;        // a CompareMode
    char pathA[TextSize]; // File A, or the folder searched when `folders` names none
    char pathB[TextSize]; // File B; FileMode only
    uint32_t threshold;   // folder modes: the smallest percentage in common that makes twins,
                          // LeastThreshold to MostThreshold (base/percent.h)
    bool subfolders;      // folder modes: the files of every sub-folder too
    bool movedBytes;      // "Allow moved bytes": the files' shared content counts, in whatever
                          // place each file holds it (compare/moved.h, twins/moved.h)
    // The folder modes' folders, searched as one: folderCount texts one after another in
    // `folders`, each zero-terminated, the first at 0 (addFolder fills them). None: pathA alone.
    uint32_t folderCount;
    char folders[TextSize];
    // Which of them is the reference (NoReference: none): its files come first in the listing,
    // pairs of two of its files are left out unless `withinReference`, and with `uniqueOnly` the
    // search lists, instead of twins, the files of the other folders with no twin in it.
    uint32_t reference;
    bool withinReference;
    bool uniqueOnly;
    // The filters of the listing: name masks separated by ";" (base/name_mask.h) that a file must
    // match (none: every file) and that leave out a file or a folder, and the listed sizes a
    // file must lie within (mostSize 0: no bound).
    char include[TextSize];
    char exclude[TextSize];
    uint64_t leastSize;
    uint64_t mostSize;
};

// Appends `folder` to the request's folders; false when it does not fit or there are
// MostFolders already.
bool addFolder(JobRequest& request, const char* folder);
// The folder at `place` (below folderCount).
const char* folderAt(const JobRequest& request, uint32_t place);
// Whether any filter is set.
bool filtering(const JobRequest& request);

// What a folder search may use. The rows never depend on it, which the tests show with tiny
// bounds, narrow index windows and one core.
struct SearchLimits {
    uint64_t memoryBound; // bytes for the index and the early checks together
    uint64_t windowBytes; // offsets indexed per pass over the folder; 0: as the memory allows
    uint32_t workers;     // threads reading, indexing and judging; 0: one per core
    uint32_t pairTable;   // entries of a table of pair counts forced on the index; 0: as memory
                          // allows (one count per pair while they fit)
};

// Each field is read and written whole by both sides.
struct JobControl {
    std::atomic<uint32_t> state;         // a JobState
    std::atomic<uint32_t> stopRequested; // 1 once the user asked for a stop
    // 1 once the host could keep no more rows: the job ends as a stop ends it, but its closing row
    // says "Not enough memory", never "Aborted". Kept apart from stopRequested so that what ended
    // a job is never guessed.
    std::atomic<uint32_t> memoryRefused;
    std::atomic<uint32_t> progressPercent; // 0 to 100; a display shows at most 99
    char currentName[TextSize];            // the file a folder search is on, without its folder
    // The counts behind the progress figures (base/progress.h): the bytes compared of each file,
    // or read of the folder; then the folder's files whose pairs are judged.
    std::atomic<uint64_t> bytesDone;
    std::atomic<uint64_t> bytesTotal;
    std::atomic<uint32_t> filesDone;
    std::atomic<uint32_t> filesTotal;
    uint32_t uncompared; // files the folder search could not compare; set before its closing row
    // Why the comparison could not open File A and File B, in the system's words as the file
    // layer's open gave them; empty for a file that opened. Set before the closing row.
    char unopened[2][TextSize];
};

// Readies `control` for a job about to start: Running, no stop asked for, no memory refused, no
// progress yet, no counts.
void prepareJob(JobControl& control);
// Asks the job to stop. Between two pairs of a folder search the state is the last pair's end
// state, and the search looks at the request before its next pair; the state itself moves only
// from Running, so a state the job has just set, Idle above all, is never overwritten.
void requestStop(JobControl& control);

// Most bytes of a run of differing bytes that its row shows of each file.
constexpr uint32_t RunDetailLimit = 20;
// A File-mode row as the engine finds it: handed over raw, so that the window can keep millions
// of them in a few dozen bytes each and make the cells only when they are shown. formatRunCells
// (compare/run_row.h) makes the cells every host shows.
struct RunRow {
    uint64_t position;              // offset of the run's first byte, in both files
    uint64_t length;                // bytes in the run, at least 1
    uint8_t firstA[RunDetailLimit]; // its first min(length, RunDetailLimit) bytes in File A
    uint8_t firstB[RunDetailLimit]; // and in File B
};

// What a row of a set tells of one of its names, so that the extra copies can be told: which
// file the name opens (two names of one file are one copy), whether the name is a symbolic link
// (deleting it frees nothing, and keeping it keeps no data), and the file's last write time when
// the search opened it, in the file layer's units (0: unknown), with the row's size the stamp a
// later look compares.
struct CopyName {
    // Numbered within the search from 1, one number for every name of one file; 0 when not even
    // the memory to tell it could be had, which is never taken for a copy.
    uint32_t file;
    bool isLink;
    uint64_t written;
    bool inReference = false; // the name lies in the search's reference folder
};

// A twin row as the folder search finds it, handed over with the sizes the search took from the
// opened files, so that each host shows them in its own form (the window in a few digits and a
// unit, the console companion and the saved text in bytes).
struct TwinRow {
    const char* fileA;
    const char* fileB;
    uint32_t percent; // in common, at or above the threshold
    uint32_t copySet; // the set of identical files both belong to, from 1; 0 for near twins
    uint64_t sizeA;   // bytes of File A
    uint64_t sizeB;   // and of File B
    CopyName nameA;   // in a row of a set, what File A and File B are; {} otherwise
    CopyName nameB;
};

// Where a job's rows and news go. The job calls them on its own thread, in this order:
// refreshControls, clearRows, rows, finishRows, refreshControls once the state is Idle.
struct JobHost {
    // The job started or ended: the host shows its controls for the state.
    void (*refreshControls)();
    // A run of `request` begins: its earlier rows go.
    void (*clearRows)(const JobRequest& request);
    // Row `index` with its three cells (a null cell stays empty); false when the host could not
    // keep it, which stops the job.
    bool (*writeRow)(uint32_t index, const char* first, const char* second, const char* third);
    // Row `index`, a run of differing bytes; false as for writeRow.
    bool (*writeRunRow)(uint32_t index, const RunRow& row);
    // Row `index`, a pair of twins; false as for writeRow.
    bool (*writeTwinRow)(uint32_t index, const TwinRow& row);
    // The job's own memory could not be had: it ends without its rows.
    void (*reportNotEnoughMemory)();
    // Every row is written; the host hands over any it held back.
    void (*finishRows)();
};

struct Job {
    const JobRequest* request;
    JobControl* control;
    const JobHost* host;
};

// The three steps every row and every job's end goes through; false when the host could not keep
// the row, which sets memoryRefused.
bool writeRow(const Job& job, uint32_t index, const char* first, const char* second,
              const char* third);
bool writeRunRow(const Job& job, uint32_t index, const RunRow& row);
bool writeTwinRow(const Job& job, uint32_t index, const TwinRow& row);
// The last steps of every job, in this order: the stop request and the refusal forgotten, Idle,
// the host told.
void endJob(const Job& job);
