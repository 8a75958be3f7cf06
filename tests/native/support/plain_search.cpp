// The plain folder search: a counting pass that also opens every counted file, and reads each
// that another's size allows as a partner, to find those that cannot be compared, an outer walk
// over the listing and, for every file of it, an inner walk over the listing again, each pair of
// counted files that are not one file under two names compared in full.
#include "plain_search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/state.h"
#include "compare/engine.h"
#include "base/text.h"
#include "twins/copy_sets.h"

namespace {

// Only files with content take part; folders are listed with size 0.
bool counted(const FolderEntry& entry) {
    return entry.sizeLow != 0 || entry.sizeHigh != 0;
}

// The files that cannot be compared: the path (or the name, when the path does not fit) and why.
std::vector<std::pair<std::string, std::string>> uncompared;

// Why the file at `path` cannot be compared as far as opening it tells, or null; its size.
const char* openTrouble(const char* path, uint64_t* size) {
    if (!path[0]) return "Path too long";
    FileHandle file = fileLayer.openForReading(path);
    if (!file) return "Error opening file";
    const char* trouble = nullptr;
    if (!fileLayer.fileSize(file, size))
        trouble = "Error reading file";
    else if (*size != 0 && !comparableSize(*size))
        trouble = "Size cannot be compared";
    fileLayer.closeFile(file);
    return trouble;
}

// Reads the file whole; the trouble when a read fails.
const char* readTrouble(const char* path, uint64_t size) {
    FileHandle file = fileLayer.openForReading(path);
    if (!file) return "Error opening file";
    const char* trouble = nullptr;
    for (uint64_t done = 0; !trouble && done < size; done += BlockSize) {
        uint32_t count = uint32_t(std::min<uint64_t>(BlockSize, size - done));
        if (fileLayer.readBytes(file, app.bufferA, count) != int64_t(count))
            trouble = "Error reading file";
    }
    fileLayer.closeFile(file);
    return trouble;
}

// Whether sizes alone leave a pair of these sizes a chance to reach the threshold.
bool sizesAllow(uint64_t one, uint64_t other) {
    uint64_t smaller = std::min(one, other), larger = std::max(one, other);
    if (app.similarityThreshold == 0) return true; // every pair is listed, read or not
    if (app.compareMode == QuickDirMode) return one == other;
    return smaller * 100 >= uint64_t(app.similarityThreshold) * larger;
}

struct Checked {
    std::string path, shown;
    uint64_t size;
    const char* trouble;
};

// Counts the folder's counted entries into `fileCount`, opens each for its size and reads each
// whole that another file's size allows as a partner; false when it cannot be listed.
bool countFiles(const char* folder, const char* prefix, uint32_t* fileCount) {
    uncompared.clear();
    ListingHandle listing = fileLayer.firstEntry(folder, &app.outerEntry);
    if (!listing) return false;
    std::vector<Checked> files;
    do {
        if (!counted(app.outerEntry)) continue;
        ++*fileCount;
        char path[TextSize];
        joinTexts(path, prefix, app.outerEntry.name);
        Checked file = {path, path[0] ? path : app.outerEntry.name, 0, nullptr};
        file.trouble = openTrouble(path, &file.size);
        files.push_back(file);
    } while (fileLayer.nextEntry(listing, &app.outerEntry));
    fileLayer.closeListing(listing);
    for (Checked& file : files) {
        bool partnered = false;
        for (const Checked& other : files)
            partnered = partnered || (&other != &file && !other.trouble && other.size &&
                                      sizesAllow(file.size, other.size));
        if (!file.trouble && file.size && partnered)
            file.trouble = readTrouble(file.path.c_str(), file.size);
        if (file.trouble) uncompared.push_back({file.shown, file.trouble});
    }
    return true;
}

// The sets of identical files, by the places of the files in the listing (from 1).
CopySets copies;

// The opened file's size; a file that cannot be opened keeps the size it was listed with.
uint64_t sizeOf(const char* path, const FolderEntry& listed) {
    uint64_t size = uint64_t(listed.sizeHigh) << 32 | listed.sizeLow;
    FileHandle file = fileLayer.openForReading(path);
    if (!file) return size;
    if (!fileLayer.fileSize(file, &size)) size = 0;
    fileLayer.closeFile(file);
    return size;
}

// Whether pathA and pathB open one file, whatever its names.
bool oneFile() {
    FileHandle a = fileLayer.openForReading(app.pathA), b = fileLayer.openForReading(app.pathB);
    FileIdentity identityA, identityB;
    bool one = a && b && fileLayer.identify(a, &identityA) && fileLayer.identify(b, &identityB) &&
               identityA == identityB;
    if (a) fileLayer.closeFile(a);
    if (b) fileLayer.closeFile(b);
    return one;
}

// Compares the outer walk's file, the `outerPlace`-th counted one, with each counted file listed
// after it; returns the twin count after its rows.
uint32_t pairWithLaterFiles(WindowHandle mainWindow, const char* folder, const char* prefix,
                            uint32_t outerPlace, uint32_t twinCount) {
    ListingHandle listing = fileLayer.firstEntry(folder, &app.innerEntry);
    if (!listing) return twinCount;
    uint32_t innerPlace = 0;
    do {
        if (app.abortRequested) break;
        if (!counted(app.innerEntry) || ++innerPlace <= outerPlace) continue;
        // Should the listing change between walks, a file is still never paired with itself.
        if (std::strcmp(app.innerEntry.name, app.outerEntry.name) == 0) continue;
        // A path that does not fit is left empty, which opens nothing: the pair gives 0.
        joinTexts(app.pathB, prefix, app.innerEntry.name);
        if (oneFile()) continue;
        uint32_t percent = compareFiles(mainWindow);
        if (percent < app.similarityThreshold) continue;
        TwinRow row = {app.pathA, app.pathB, percent, 0, sizeOf(app.pathA, app.outerEntry),
                       sizeOf(app.pathB, app.innerEntry)};
        if (identicalPair(percent, row.sizeA, row.sizeB))
            row.copySet = joinCopies(copies, outerPlace, innerPlace, row.sizeA);
        writeTwinRow(twinCount++, row);
    } while (fileLayer.nextEntry(listing, &app.innerEntry));
    fileLayer.closeListing(listing);
    return twinCount;
}

// The outer walk over every counted file; returns the number of twins found.
uint32_t pairAllFiles(WindowHandle mainWindow, const char* folder, const char* prefix,
                      uint32_t fileCount) {
    uint32_t twinCount = 0;
    uint32_t filesDone = 0;
    ListingHandle listing = fileLayer.firstEntry(folder, &app.outerEntry);
    if (!listing) return 0;
    do {
        if (app.abortRequested) break;
        if (!counted(app.outerEntry)) continue;
        copyText(app.outerEntry.name, app.currentName);
        joinTexts(app.pathA, prefix, app.outerEntry.name);
        twinCount = pairWithLaterFiles(mainWindow, folder, prefix, filesDone + 1, twinCount);
        ++filesDone;
        if (fileCount != 0) // a file may have come after the count
            app.progressPercent = uint32_t(uint64_t(filesDone) * 100 / fileCount);
    } while (fileLayer.nextEntry(listing, &app.outerEntry));
    fileLayer.closeListing(listing);
    return twinCount;
}

} // namespace

uint32_t plainSearchFolder(WindowHandle mainWindow) {
    refreshControls(mainWindow);
    clearRows();
    if (!obtainBuffers()) {
        finishRows();
        endRun(mainWindow);
        return 0;
    }
    char folder[TextSize]; // pathA is the folder only until the first pair takes it over
    copyText(app.pathA, folder);
    char prefix[TextSize];
    uint32_t fileCount = 0;
    bool listed =
        joinTexts(prefix, folder, PathSeparator) && countFiles(folder, prefix, &fileCount);
    startCopySets(copies, fileCount + 1);
    uint32_t twinCount = listed ? pairAllFiles(mainWindow, folder, prefix, fileCount) : 0;
    char copiesFound[TextSize];
    describeCopies(copies, copiesFound);
    releaseCopySets(copies);
    uint32_t rows = twinCount;
    for (const auto& [path, reason] : listed ? uncompared : decltype(uncompared){})
        writeUncomparedRow(rows++, path.c_str(), reason.c_str());
    writeSearchClosingRow(rows, twinCount, listed, copiesFound);
    releaseBuffers();
    finishRows();
    endRun(mainWindow);
    return listed ? twinCount : FolderNotListed;
}
