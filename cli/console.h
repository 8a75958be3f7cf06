// What the console companion's entry and its row printer share: how rows are printed and what
// the run ended in, as seen at its closing row.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

struct ConsoleRun {
    bool escapeBackslashes;   // the third cell is Details (compare), where "\" becomes "\\"
    bool showingProgress;     // a progress line may stand on the terminal
    std::mutex terminal;      // one writer at a time while progress is shown
    bool progressLineVisible; // a progress line stands on the terminal and must be wiped first
    bool memoryRefused;       // the blocks could not be obtained
    bool ended;               // the closing row was written
    bool aborted;             // the closing row read "Aborted"
    uint32_t endState;        // the run state when the closing row was written
};

extern ConsoleRun consoleRun;

// A cell as the console shows it: no control byte, and in Details no lone backslash.
std::string escapedCell(const char* cell, bool escapeBackslashes);
// Wipes the progress line off the terminal, if one stands there; the caller holds `terminal`.
void wipeProgressLine();
