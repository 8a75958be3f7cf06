// The folder search for twins: every unordered pair of non-empty files of one folder, in listing
// order, and a row for each pair that reaches the similarity threshold. The rows, their order
// and the stops are those of comparing every pair in full. The folder is listed once and read
// once (twins_index.cpp), and each pair the sizes and the index leave is settled by the cheapest
// stage that can (twins_pairs.cpp), on every core; the rows are written in order by this thread.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "app/state.h"
#include "compare/engine.h"
#include "base/text.h"
#include "twins/copy_sets.h"
#include "twins/twins.h"

namespace {

constexpr uint32_t ReadingShare = 50;  // of the progress strip, for the read of the folder
constexpr uint32_t AheadPerWorker = 4; // outer files judged ahead of the rows, per worker
constexpr uint32_t MostWorkers = 64;
constexpr uint64_t BlockLimit = 0xFFFFFFFFu;

uint32_t lastUncompared = 0;
CopySets copies; // the sets of identical files the rows have named so far

// One outer file's twins, kept from its judging until its rows are written.
struct Judged {
    uint32_t done;   // its place + 1 once judged; guarded by Walk::lock
    uint32_t twins;  // how many of `found` hold twins
    bool cut;        // a stop ended its pairs: its rows are the search's last
    uint32_t* found; // per twin, the partner's place and the percentage
};

struct Walk {
    TwinFolder* twins;
    const char* prefix;
    uint32_t workers, ahead; // `ahead` outer files may be judged before their rows are written
    Judged* judged;          // `ahead` of them, by place modulo `ahead`
    PairReader readers[MostWorkers];
    uint32_t* partners[MostWorkers];
    std::mutex lock;
    std::condition_variable moved;
    uint32_t claimed; // outer files taken by a worker
    uint32_t written; // outer files whose rows are written
    bool ended;       // no more rows will be written
    uint32_t twinCount;
};

void judgeOuter(Walk& walk, uint32_t worker, uint32_t place) {
    TwinFolder& twins = *walk.twins;
    Judged& judged = walk.judged[place % walk.ahead];
    PairReader& reader = walk.readers[worker];
    judged.twins = 0;
    judged.cut = false;
    joinTexts(reader.pathA, walk.prefix, nameOf(twins, place));
    uint32_t partners = collectPartners(twins, place, walk.partners[worker]);
    for (uint32_t next = 0; next < partners; ++next) {
        if (app.abortRequested) {
            judged.cut = true;
            break;
        }
        uint32_t other = walk.partners[worker][next];
        // Should the listing name a file twice, a file is still never paired with itself.
        if (std::strcmp(nameOf(twins, other), nameOf(twins, place)) == 0) continue;
        joinTexts(reader.pathB, walk.prefix, nameOf(twins, other));
        PairVerdict verdict = judgePair(twins, place, other, reader);
        if (verdict.percent >= app.similarityThreshold) {
            judged.found[2 * judged.twins] = other;
            judged.found[2 * judged.twins++ + 1] = verdict.percent;
        }
        if (!verdict.whole) {
            judged.cut = true; // the stop came in this pair: it is the last
            break;
        }
    }
}

void writeTwinOf(const TwinFolder& twins, uint32_t place, uint32_t other, uint32_t percent,
                 uint32_t index) {
    TwinRow row = {app.pathA, app.pathB, percent, 0, twins.files[place].size,
                   twins.files[other].size};
    if (identicalPair(percent, row.sizeA, row.sizeB))
        row.copySet = joinCopies(copies, place, other, row.sizeA);
    writeTwinRow(index, row);
}

// Writes one outer file's rows; false when they end the search. A stop that came while its
// pairs were judged ends it after them; a stop as a row is written, at once.
bool writeOuter(Walk& walk, uint32_t place) {
    TwinFolder& twins = *walk.twins;
    const Judged& judged = walk.judged[place % walk.ahead];
    copyText(nameOf(twins, place), app.currentName);
    joinTexts(app.pathA, walk.prefix, app.currentName);
    for (uint32_t twin = 0; twin < judged.twins; ++twin) {
        uint32_t other = judged.found[2 * twin];
        joinTexts(app.pathB, walk.prefix, nameOf(twins, other));
        writeTwinOf(twins, place, other, judged.found[2 * twin + 1], walk.twinCount++);
        if (!judged.cut && app.abortRequested) return false;
    }
    app.progressPercent =
        ReadingShare + uint32_t(uint64_t(place + 1) * (100 - ReadingShare) / twins.count);
    return !judged.cut;
}

// Takes the next outer file to judge, when the rows are not too far behind; the lock is held.
bool claim(Walk& walk, uint32_t* place) {
    if (walk.ended || app.abortRequested || walk.claimed == walk.twins->count ||
        walk.claimed >= walk.written + walk.ahead)
        return false;
    *place = walk.claimed++;
    return true;
}

void judgeClaimed(Walk& walk, uint32_t worker, uint32_t place, std::unique_lock<std::mutex>& held) {
    held.unlock();
    judgeOuter(walk, worker, place);
    held.lock();
    walk.judged[place % walk.ahead].done = place + 1;
    walk.moved.notify_all();
}

// Worker 0 writes the rows in listing order, judging itself whenever it can.
void writeInOrder(Walk& walk) {
    std::unique_lock<std::mutex> held(walk.lock);
    uint32_t place;
    while (!walk.ended && walk.written < walk.twins->count) {
        if (walk.judged[walk.written % walk.ahead].done == walk.written + 1) {
            held.unlock();
            bool goOn = writeOuter(walk, walk.written);
            held.lock();
            ++walk.written;
            walk.ended = !goOn;
            walk.moved.notify_all();
        } else if (claim(walk, &place)) {
            judgeClaimed(walk, 0, place, held);
        } else if (app.abortRequested && walk.claimed == walk.written) {
            walk.ended = true; // the next file was never taken: the walks end before it
            walk.moved.notify_all();
        } else {
            walk.moved.wait(held);
        }
    }
}

void judgeWork(void* context, uint32_t worker) {
    Walk& walk = *static_cast<Walk*>(context);
    if (worker == 0) return writeInOrder(walk);
    if (!walk.readers[worker].bufferB || !walk.partners[worker]) return;
    std::unique_lock<std::mutex> held(walk.lock);
    for (uint32_t place;;) {
        if (claim(walk, &place)) {
            judgeClaimed(walk, worker, place, held);
            continue;
        }
        if (walk.ended || app.abortRequested || walk.claimed == walk.twins->count) return;
        walk.moved.wait(held);
    }
}

uint8_t* obtain(uint64_t bytes) {
    return bytes > BlockLimit ? nullptr
                              : fileLayer.obtainBlock(uint32_t(std::max<uint64_t>(bytes, 1)));
}

void release(void* block) {
    if (block) fileLayer.releaseBlock(static_cast<uint8_t*>(block));
}

// Each worker's partner list and comparison blocks (worker 0 has the run's own); a worker
// without them sits the walk out.
void obtainWorkerBlocks(Walk& walk) {
    for (uint32_t worker = 0; worker < walk.workers; ++worker) {
        PairReader& reader = walk.readers[worker];
        walk.partners[worker] =
            reinterpret_cast<uint32_t*>(obtain(uint64_t(walk.twins->count) * 4));
        reader.bufferA = worker ? fileLayer.obtainBlock(BufferSize) : app.bufferA;
        reader.bufferB = worker ? fileLayer.obtainBlock(BufferSize) : app.bufferB;
        if (reader.bufferA && reader.bufferB) continue;
        if (worker) release(reader.bufferA), release(reader.bufferB);
        reader.bufferA = reader.bufferB = nullptr;
    }
}

void releaseWorkerBlocks(Walk& walk) {
    for (uint32_t worker = 0; worker < walk.workers; ++worker) {
        release(walk.partners[worker]);
        if (worker) release(walk.readers[worker].bufferA), release(walk.readers[worker].bufferB);
    }
}

// The walks over every counted file; false when not even worker 0's bookkeeping can be had.
bool pairAllFiles(TwinFolder& twins, const char* prefix, uint32_t workers, uint32_t* twinCount) {
    Walk walk{};
    walk.twins = &twins;
    walk.prefix = prefix;
    walk.workers = workers;
    walk.ahead = workers * AheadPerWorker;
    walk.claimed = walk.written = walk.twinCount = 0;
    walk.ended = false;
    walk.judged = reinterpret_cast<Judged*>(obtain(uint64_t(walk.ahead) * sizeof(Judged)));
    uint8_t* found = obtain(uint64_t(walk.ahead) * twins.count * 8);
    obtainWorkerBlocks(walk);
    bool ready = walk.judged && found && walk.partners[0];
    for (uint32_t slot = 0; ready && slot < walk.ahead; ++slot)
        walk.judged[slot].found =
            reinterpret_cast<uint32_t*>(found) + uint64_t(slot) * twins.count * 2;
    if (ready) onWorkers(workers, judgeWork, &walk);
    releaseWorkerBlocks(walk);
    release(found);
    release(walk.judged);
    *twinCount = walk.twinCount;
    return ready;
}

const char* reasonFor(Uncompared why) {
    switch (why) {
    case PathTooLong: return "Path too long";
    case NotOpened: return "Error opening file";
    case NotRead: return "Error reading file";
    case SizeRefused: return "Size cannot be compared";
    default: return "";
    }
}

// A row for each file that could not be compared, in listing order, after the twins.
uint32_t writeUncomparedRows(const TwinFolder& twins, const char* prefix, uint32_t index) {
    uint32_t written = 0;
    for (uint32_t place = 0; place < twins.count; ++place) {
        Uncompared why = twins.files[place].uncompared;
        if (why == Compared) continue;
        if (!joinTexts(app.pathB, prefix, nameOf(twins, place)))
            copyText(nameOf(twins, place), app.pathB);
        writeUncomparedRow(index + written++, app.pathB, reasonFor(why));
    }
    return written;
}

// Lists the folder, reads it and pairs its files; Listed, NotListed (only the closing row
// follows) or NoMemory when not even the bookkeeping fits.
ListingOutcome searchListed(TwinFolder& twins, const char* folder, const SearchLimits& limits,
                            uint32_t* twinCount) {
    char prefix[TextSize];
    if (!joinTexts(prefix, folder, PathSeparator)) return NotListed;
    ListingOutcome listed = listFolder(folder, twins);
    if (listed != Listed) return listed;
    if (!startCopySets(copies, twins.count)) return NoMemory;
    uint32_t workers =
        std::clamp(limits.workers ? limits.workers : coresOfMachine(), 1u, MostWorkers);
    SearchLimits used = limits;
    used.workers = workers;
    uint64_t indexBytes = readFolder(twins, prefix, used, limits.memoryBound / 2, ReadingShare);
    if (!prepareTwins(twins, prefix, limits.memoryBound - std::min(indexBytes, limits.memoryBound)))
        return NoMemory;
    if (!app.abortRequested && !pairAllFiles(twins, prefix, workers, twinCount)) return NoMemory;
    lastUncompared = writeUncomparedRows(twins, prefix, *twinCount);
    return Listed;
}

} // namespace

void writeUncomparedRow(uint32_t index, const char* path, const char* reason) {
    writeRow(index, path, reason, nullptr);
}

// A folder that cannot be listed must not read like a folder without twins.
void writeSearchClosingRow(uint32_t index, uint32_t twinCount, bool listed, const char* copiesFound) {
    char found[TextSize];
    formatDecimal(twinCount, found);
    appendText(found, " twins found");
    writeRow(index, app.abortRequested ? "Aborted" : "End", listed ? found : "Error listing folder",
             listed ? copiesFound : nullptr);
}

uint32_t uncomparedFiles() {
    return lastUncompared;
}

SearchLimits machineSearchLimits() {
    // A quarter of the machine, and in a 32-bit process no more than its 2 GiB address space
    // leaves room for in a few large blocks.
    uint64_t physical = fileLayer.physicalMemory();
    uint64_t most = sizeof(void*) == 4 ? uint64_t(512) << 20 : uint64_t(16) << 30;
    uint64_t bound = physical ? physical / 4 : uint64_t(256) << 20;
    return {std::clamp<uint64_t>(bound, uint64_t(64) << 20, most), 0, 0};
}

uint32_t searchFolderWith(WindowHandle mainWindow, const SearchLimits& limits) {
    refreshControls(mainWindow);
    clearRows();
    lastUncompared = 0;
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
    ListingOutcome listed = searchListed(twins, folder, limits, &twinCount);
    releaseTwinFolder(twins);
    char copiesFound[TextSize];
    describeCopies(copies, copiesFound);
    releaseCopySets(copies);
    if (listed == NoMemory)
        reportNotEnoughMemory();
    else
        writeSearchClosingRow(twinCount + lastUncompared, twinCount, listed == Listed, copiesFound);
    releaseBuffers();
    finishRows();
    endRun(mainWindow);
    if (listed == NoMemory) return 0;
    return listed == Listed ? twinCount : FolderNotListed;
}

uint32_t searchFolder(WindowHandle mainWindow) {
    return searchFolderWith(mainWindow, machineSearchLimits());
}
