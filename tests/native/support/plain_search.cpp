// The plain folder search: a counting pass, an outer walk over the listing and, for every file
// of it, an inner walk over the listing again, each pair of counted files compared in full.
#include "plain_search.h"

#include <cstring>

#include "app/state.h"
#include "compare/engine.h"
#include "compare/text.h"

namespace {

// Only files with content take part; folders are listed with size 0. As the program has always
// done, only the low half of the size is looked at: a file of 4 GiB and more fails in the
// comparison instead.
bool counted(const FolderEntry& entry) {
    return entry.sizeLow != 0;
}

// Counts the folder's counted entries into `fileCount`; false when it cannot be listed.
bool countFiles(const char* folder, uint32_t* fileCount) {
    ListingHandle listing = fileLayer.firstEntry(folder, &app.outerEntry);
    if (!listing) return false;
    do *fileCount += counted(app.outerEntry);
    while (fileLayer.nextEntry(listing, &app.outerEntry));
    fileLayer.closeListing(listing);
    return true;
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
        uint32_t percent = compareFiles(mainWindow);
        if (percent < app.similarityThreshold) continue;
        writeTwinRow(twinCount++, percent);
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
    bool listed = joinTexts(prefix, folder, PathSeparator) && countFiles(folder, &fileCount);
    uint32_t twinCount = listed ? pairAllFiles(mainWindow, folder, prefix, fileCount) : 0;
    writeSearchClosingRow(twinCount, listed);
    releaseBuffers();
    finishRows();
    endRun(mainWindow);
    return listed ? twinCount : FolderNotListed;
}
