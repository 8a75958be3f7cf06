// What the comparison asks of the program around it. The window program, the console companion
// and the tests each provide these, so the engine itself never touches a window or a terminal.
#pragma once

#include <cstdint>

// The main window, passed through the engine untouched; an HWND in the program.
struct HWND__;
using WindowHandle = HWND__*;

// Empties the result list.
void clearRows();
// Writes row `index` with its three cells (a null cell stays empty).
void writeRow(uint32_t index, const char* first, const char* second, const char* third);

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
// Writes row `index`, a run of differing bytes.
void writeRunRow(uint32_t index, const RunRow& row);
// A twin row as the folder search finds it, handed over with the sizes the search took from the
// opened files, so that each host shows them in its own form (the window in a few digits and a
// unit, the console companion and the saved text in bytes).
struct TwinRow {
    const char* fileA;
    const char* fileB;
    uint32_t percent;  // in common, at or above the threshold
    uint32_t copySet;  // the set of identical files both belong to, from 1; 0 for near twins
    uint64_t sizeA;    // bytes of File A
    uint64_t sizeB;    // and of File B
};
// Writes row `index`, a pair of twins.
void writeTwinRow(uint32_t index, const TwinRow& row);
// Shows or hides, enables or disables the path fields for the current run state and mode.
void refreshControls(WindowHandle window);
// Tells the user that the comparison blocks could not be obtained.
void reportNotEnoughMemory();
// Hands over every row still held back; called once a run's closing row is written, before the
// run state returns to Idle.
void finishRows();
