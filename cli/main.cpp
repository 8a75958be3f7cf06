// pairmark-cli, the console companion: the engine's file comparison or folder search run from
// the command line, its rows on standard output and an exit status as cmp gives it.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

#include "app/state.h"
#include "cli/console.h"
#include "compare/engine.h"
#include "compare/text.h"

namespace {

const char usage[] = R"(Usage: pairmark-cli compare FILE_A FILE_B
       pairmark-cli twins [--quick] FOLDER
       pairmark-cli --help

compare  Compares two files byte by byte and lists every run of differing bytes:
         a "Start" row, one row per run (Position, Length, Details: the first bytes
         of each file, at most 20), and a closing row with "Same" or how much of
         the two files is in common ("Files have 90% in common").
twins    Compares every pair of non-empty files in FOLDER (not in its sub-folders)
         and lists each pair with at least 95% in common (File A, File B, %), then
         the number of twins found. With --quick only files of equal size can be
         twins, and pairs of unequal size are not read at all. A file's path is
         FOLDER, a separator ("/" on Linux, "\" on Windows) and its name.

Output   One row a line, its three cells separated by tabs, with the texts that
         Pairmark's result list shows, except that no control character reaches
         the terminal: a byte below 32 or 127 in any cell is written as \xNN (two
         upper-case hexadecimal digits), as is each byte of a C1 control in UTF-8
         form (\xC2\x80 to \xC2\x9F), and a backslash in the Details cell as \\.
Progress On a terminal, standard error shows the percentage done and, in twins,
         the file in hand.
Ctrl+C   Ends the run as Pairmark's Abort does: the rows found so far stay, the
         closing row reads "Aborted", and the exit status is 2. A second Ctrl+C
         ends the program at once.
Exit     0  the files are the same, or the search found no twins;
         1  the files differ, or twins were found;
         2  trouble: a file cannot be opened or read (its size included), a file
            is empty, the folder cannot be listed, not enough memory, the run was
            interrupted, or the command line is wrong. A one-line reason goes to
            standard error.
Sizes    Files of any size compare; positions past 4 GiB are shown in full.
)";

enum ExitStatus { Alike = 0, Differ = 1, Trouble = 2 };

int trouble(const char* reason, const char* subject = "") {
    std::fprintf(stderr, "pairmark-cli: %s%s\n", reason, subject);
    return Trouble;
}

// Ctrl+C does what the Abort command does: the request first, so that the run, once it sees
// Stopping, also sees why.
void onInterrupt(int) {
    std::signal(SIGINT, SIG_DFL); // a second Ctrl+C ends the program at once
    app.abortRequested = 1;
    uint32_t running = Running;
    app.runState.compare_exchange_strong(running, Stopping);
}

void showProgress(bool withName) {
    std::lock_guard<std::mutex> hold(consoleRun.terminal);
    wipeProgressLine();
    // The worker may be writing the name meanwhile; a torn name shows for 100 ms at most.
    std::string name = withName ? escapedCell(app.currentName, false).substr(0, 70) : "";
    std::fprintf(stderr, "%3u%% %s", std::min(app.progressPercent.load(), 99u), name.c_str());
    consoleRun.progressLineVisible = true;
}

// Runs `entry` on a thread of its own, while this one shows progress on a terminal.
uint32_t runEngine(uint32_t (*entry)(WindowHandle), bool withName) {
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    uint32_t result = 0;
    std::thread worker([&] {
        result = entry(nullptr);
        std::lock_guard<std::mutex> hold(doneLock);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock<std::mutex> waiting(doneLock);
    while (!doneSignal.wait_for(waiting, std::chrono::milliseconds(100), [&] { return done; }))
        if (consoleRun.showingProgress) showProgress(withName);
    waiting.unlock();
    worker.join();
    std::lock_guard<std::mutex> hold(consoleRun.terminal);
    wipeProgressLine();
    return result;
}

bool opens(const char* path) {
    FileHandle file = fileLayer.openForReading(path);
    if (file) fileLayer.closeFile(file);
    return file != 0;
}

bool hasComparableSize(const char* path) {
    uint64_t size = 0;
    FileHandle file = fileLayer.openForReading(path);
    if (!file) return false;
    bool sized = fileLayer.fileSize(file, &size);
    fileLayer.closeFile(file);
    return sized && comparableSize(size);
}

// Names the file or files that do not open, as the closing row does.
int openTrouble(const char* fileA, const char* fileB) {
    bool opensA = opens(app.pathA), opensB = opens(app.pathB);
    if (!opensA && !opensB)
        return trouble("cannot open either file: ", (std::string(fileA) + ", " + fileB).c_str());
    return trouble("cannot open ", opensA ? fileB : fileA);
}

int compareStatus(uint32_t percent, const char* fileA, const char* fileB) {
    if (consoleRun.memoryRefused) return trouble("not enough memory");
    switch (consoleRun.endState) {
    case OpenError: return openTrouble(fileA, fileB);
    case Fault: return trouble("file is empty: ", hasComparableSize(app.pathA) ? fileB : fileA);
    case ReadError: return trouble("a read failed or came back short, or a size could not be told");
    default: break;
    }
    if (consoleRun.aborted) return trouble("interrupted");
    return percent == 100 ? Alike : Differ;
}

int searchStatus(uint32_t twins, const char* folder) {
    if (consoleRun.memoryRefused) return trouble("not enough memory");
    if (twins == FolderNotListed) return trouble("cannot list the folder ", folder);
    if (consoleRun.aborted) return trouble("interrupted");
    return twins == 0 ? Alike : Differ;
}

// A path that does not fit a text is left empty, which opens and lists nothing. The reasons
// given afterwards test the engine's own copies of the paths for the same cause.
void takePath(const char* path, char* text) {
    joinTexts(text, path, "");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return Alike;
    }
    bool compare = argc == 4 && std::strcmp(argv[1], "compare") == 0;
    bool quick =
        argc == 4 && std::strcmp(argv[1], "twins") == 0 && std::strcmp(argv[2], "--quick") == 0;
    bool twins = quick || (argc == 3 && std::strcmp(argv[1], "twins") == 0);
    if (!compare && !twins) {
        std::fputs(usage, stderr);
        return Trouble;
    }
    const char* first = argv[quick ? 3 : 2];
    consoleRun.escapeBackslashes = compare;
    consoleRun.showingProgress = isatty(2);
    // As the Start command sets up a run.
    takePath(first, app.pathA);
    if (compare) takePath(argv[3], app.pathB);
    app.compareMode = compare ? FileMode : quick ? QuickDirMode : DirectoryMode;
    app.similarityThreshold = 95;
    app.progressPercent = 0;
    app.runState = Running;
    std::signal(SIGINT, onInterrupt);
    uint32_t result = runEngine(compare ? compareFiles : searchFolder, twins);
    return compare ? compareStatus(result, first, argv[3]) : searchStatus(result, first);
}
