// What the console companion's entry and its row printer share: how rows are printed and what
// the job ended in, as seen at its closing row.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "compare/job.h"
#include "twins/kept_copy.h"

// What a cell holds, which decides what a \xNN in it names: a byte of the text (a name, a
// count, a reason) or, in Details, a byte of a compared file.
enum CellKind { NameCell, DetailsCell };

// One file of a set as twins --sets prints it: every name the rows gave it, those that are no
// symbolic link first, each in the order the rows named it.
struct PrintedFile {
    uint32_t number; // the search's number of the file
    std::vector<std::string> names;
    uint32_t links;   // names that are symbolic links, at the end of `names`
    uint64_t written; // its write time when the search opened it; 0 when unknown
    bool inReference; // a name of it that is no link lies in the reference folder
};

// One set of identical files as twins --sets prints it: its files in the order the rows named
// them, the set's first listed file first, until the copy that stays is put first.
struct PrintedSet {
    uint32_t number; // as the rows' Set column numbers it
    uint64_t size;   // of each file
    std::vector<PrintedFile> files;
};

struct ConsoleJob {
    JobRequest request;               // as the command line gives it
    JobControl control;               // shared by the job, the progress line and Ctrl+C
    CellKind thirdCell;               // DetailsCell in compare, NameCell (the %) in twins
    uint32_t columns;                 // cells a row prints: its mode's (compare/run_row.h)
    bool sets;                        // twins --sets: only the sets, once the search is over
    std::vector<PrintedSet> copySets; // with --sets or --json, the sets named so far
    KeepRule keep;                    // which copy of each set stays, printed first
    bool csv;                         // rows as CSV records rather than tab-separated cells
    bool json;                        // twins --json: one JSON document (cli/json.h)
    bool unique;                      // twins --unique: the files with no twin in the reference
    int outputError;                  // errno of the first failed write or flush of standard output
    bool showingProgress;             // a progress line may stand on the terminal
    std::mutex terminal;              // one writer at a time while progress is shown
    bool progressLineVisible; // a progress line stands on the terminal and must be wiped first
    bool memoryRefused;       // the blocks could not be obtained
    bool ended;               // the closing row was written
    bool aborted;             // the closing row read "Aborted"
    uint32_t endState;        // the job state when the closing row was written
};

extern ConsoleJob consoleJob;
// Where the console's jobs write their rows.
extern const JobHost consoleHost;

// How many bytes the well-formed UTF-8 character at `at` takes (RFC 3629: no overlong form, no
// surrogate, nothing past U+10FFFF); 0 when the bytes there are not one.
uint32_t characterLength(const unsigned char* at);
// A cell as the console shows it: only well-formed UTF-8 printing characters, every other byte
// as \xNN and the backslash as \\; tabs and line breaks kept when `keepingBreaks` (CSV).
std::string escapedCell(const char* cell, CellKind kind, bool keepingBreaks);
// The CSV header of the rows of `mode`: the headings of its columns (compare/run_row.h).
void writeCsvHeader(uint32_t mode);
// Writes to standard output, noting the first failure (see ConsoleJob::outputError).
void writeOutput(const std::string& text);
void flushOutput();
// Wipes the progress line off the terminal, if one stands there; the caller holds `terminal`.
void wipeProgressLine();
// Whether a file is a copy of its set: a name of it is no symbolic link (a link keeps no data).
bool isCopy(const PrintedFile& file);
// Whether the set holds two copies at least: one file and links to it hold none.
bool holdsCopies(const PrintedSet& set);
// The sets that hold copies, largest files first (sets of one size in the order the rows named
// them), each with the copy that stays by consoleJob.keep first.
std::vector<const PrintedSet*> setsToPrint();
