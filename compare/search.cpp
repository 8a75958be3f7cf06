// The folder search for twins: every unordered pair of non-empty files of one folder, in listing
// order, and a row for each pair that reaches the similarity threshold. The rows, their order,
// the progress and the stops are those of comparing every pair in full; the files are listed
// once, and each pair is settled by the cheapest stage that can (see twins_pairs.cpp).
#include <cstring>

#include "app/state.h"
#include "compare/engine.h"
#include "compare/text.h"
#include "compare/twins.h"

namespace {

// Judges the pairs of the outer file at `place` with the files listed after it that sizes allow,
// in listing order; returns the twin count after its rows.
uint32_t pairWithLaterFiles(TwinFolder& twins, const char* prefix, uint32_t place,
                            uint32_t twinCount) {
    uint32_t partners = collectPartners(twins, place);
    for (uint32_t next = 0; next < partners; ++next) {
        if (app.abortRequested) break;
        uint32_t other = twins.partners[next];
        // Should the listing name a file twice, a file is still never paired with itself.
        if (std::strcmp(nameOf(twins, other), nameOf(twins, place)) == 0) continue;
        // A path that does not fit is left empty, which opens nothing: the pair gives 0.
        joinTexts(app.pathB, prefix, nameOf(twins, other));
        PairVerdict verdict = judgePair(twins, place, other);
        if (verdict.percent < app.similarityThreshold) continue;
        writeTwinRow(twinCount++, verdict.percent);
    }
    return twinCount;
}

// The outer walk over every counted file; returns the number of twins found.
uint32_t pairAllFiles(TwinFolder& twins, const char* prefix) {
    uint32_t twinCount = 0;
    for (uint32_t place = 0; place < twins.count; ++place) {
        if (app.abortRequested) break;
        copyText(nameOf(twins, place), app.currentName);
        joinTexts(app.pathA, prefix, app.currentName);
        twinCount = pairWithLaterFiles(twins, prefix, place, twinCount);
        app.progressPercent = uint32_t(uint64_t(place + 1) * 100 / twins.count);
    }
    return twinCount;
}

// Lists the folder and pairs its files; Listed, NotListed (only the closing row follows) or
// NoMemory when not even the bookkeeping fits.
ListingOutcome searchListed(TwinFolder& twins, const char* folder, uint32_t memoryBound,
                            uint32_t* twinCount) {
    char prefix[TextSize];
    if (!joinTexts(prefix, folder, PathSeparator)) return NotListed;
    ListingOutcome listed = listFolder(folder, twins);
    if (listed != Listed) return listed;
    if (!prepareTwins(twins, prefix, memoryBound)) return NoMemory;
    *twinCount = pairAllFiles(twins, prefix);
    return Listed;
}

} // namespace

void writeTwinRow(uint32_t index, uint32_t percent) {
    char digits[12];
    formatDecimal(percent, digits);
    writeRow(index, app.pathA, app.pathB, digits, RowScrolledTo);
}

// A folder that cannot be listed must not read like a folder without twins.
void writeSearchClosingRow(uint32_t twinCount, bool listed) {
    char found[TextSize];
    formatDecimal(twinCount, found);
    appendText(found, " twins found");
    writeRow(twinCount, app.abortRequested ? "Aborted" : "End",
             listed ? found : "Error listing folder", nullptr, RowStays);
}

uint32_t searchFolderWithin(WindowHandle mainWindow, uint32_t memoryBound) {
    refreshControls(mainWindow);
    clearRows();
    if (!obtainBuffers()) {
        finishRows();
        endRun(mainWindow);
        return 0;
    }
    char folder[TextSize]; // pathA is the folder only until the first pair takes it over
    copyText(app.pathA, folder);
    TwinFolder twins = {};
    twins.threshold = app.similarityThreshold;
    twins.equalSizesOnly = app.compareMode == QuickDirMode;
    uint32_t twinCount = 0;
    ListingOutcome listed = searchListed(twins, folder, memoryBound, &twinCount);
    releaseTwinFolder(twins);
    if (listed == NoMemory)
        reportNotEnoughMemory();
    else
        writeSearchClosingRow(twinCount, listed == Listed);
    releaseBuffers();
    finishRows();
    endRun(mainWindow);
    if (listed == NoMemory) return 0;
    return listed == Listed ? twinCount : FolderNotListed;
}

uint32_t searchFolder(WindowHandle mainWindow) {
    return searchFolderWithin(mainWindow, TwinMemoryBound);
}
