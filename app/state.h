// The portable half of the program-wide state: what a run shares between the interface thread
// and the worker. One instance, `app`, lives for the whole process and starts zeroed.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/limits.h"
#include "files/files.h"

// What the current run is doing.
enum RunState : uint32_t {
    Idle = 0,      // no run is under way
    Running = 1,   // a comparison or search is under way
    Stopping = 2,  // the data is all compared, or the user asked to stop
    Fault = 5,     // a file is empty: nothing to compare
    OpenError = 6, // File A or File B (or both) cannot be opened
    ReadError = 7, // a read failed or came back short, or a file's size could not be told
};

// The current mode; the mode switch steps 0 -> 1 -> 2 -> 0.
enum CompareMode : uint32_t {
    FileMode = 0,      // compare File A with File B and list every run of differing bytes
    DirectoryMode = 1, // compare every pair of files in one folder and list the twins
    QuickDirMode = 2,  // as DirectoryMode, but only files of equal size are compared
};

struct AppState {
    // Touched by both threads, each read and written whole.
    std::atomic<uint32_t> runState;        // a RunState
    std::atomic<uint32_t> abortRequested;  // 1 once the user asked the run to stop
    std::atomic<uint32_t> progressPercent; // 0 to 100; the panel shows at most 99
    std::atomic<uint32_t> compareMode;     // a CompareMode; changes only while Idle

    // Owned by the worker from Start until it sets Idle.
    char pathA[TextSize];         // File A, or the folder and then each pair's first file
    char pathB[TextSize];         // File B, or each pair's second file
    char currentName[TextSize];   // the file the folder search is on, without its folder
    uint64_t bytesRemaining;      // bytes still to compare in the current comparison
    uint8_t* bufferA;             // block buffer for File A
    uint8_t* bufferB;             // block buffer for File B
    FolderEntry outerEntry;       // the folder search's outer walk
    FolderEntry innerEntry;       // the folder search's inner walk
    uint32_t similarityThreshold; // smallest percentage in common that makes a pair twins
    bool searchSubfolders;        // the folder search also takes the files of sub-folders
};

extern AppState app;
