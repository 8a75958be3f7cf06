// The folder search with moved bytes allowed, in three steps. The plain search runs first, whole,
// on a worker of its own (its rows held here, the user's stop passed on to it), so that every
// twin by position stays one with its set. The folder is then listed again and read once, each
// file cut into chunks where its content says (a gear hash over the last 64 bytes), and the
// chunks are indexed by hash: the pairs that share enough chunk bytes to reach the threshold are
// the candidates, so that the cost follows the folder's bytes and its shared chunks rather than
// its pairs. Last, each candidate is aligned (compare/alignment.h), every shared byte compared,
// and the pairs whose shared content reaches the threshold join the plain search's rows.
#include "twins/moved.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/workers.h"
#include "compare/engine.h"
#include "compare/moved.h"
#include "files/folder_walk.h"
#include "twins/roots.h"
#include "twins/search.h"
#include "twins/shared_chunks.h"
#include "twins/twins.h"

namespace {

constexpr uint32_t PlainShare = 40; // of the progress strip, for the plain search
constexpr uint32_t ChunkShare = 30; // for reading the folder into chunks; the rest aligns

// A row of the plain search, held until the rows are written in order.
struct HeldTwin {
    std::string fileA, fileB;
    TwinRow row;
    uint32_t placeA, placeB; // in this search's listing
};
struct HeldRow {
    std::string first, second, third;
};

// What the plain search handed its host, which holds it here: one search at a time, as the
// plain search's sets are.
struct Held {
    std::vector<HeldTwin> twins;
    std::vector<HeldRow> rows; // the files that could not be compared, then the closing row
    bool noMemory;             // it reported that its memory could not be had
};
Held held;
MovedStats stats;

void holdNothing() {}
void holdCleared(const JobRequest&) {
    held.twins.clear();
    held.rows.clear();
}
bool holdRow(uint32_t, const char* first, const char* second, const char* third) {
    try {
        held.rows.push_back({first ? first : "", second ? second : "", third ? third : ""});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
bool holdRunRow(uint32_t, const RunRow&) {
    return true;
}
bool holdTwin(uint32_t, const TwinRow& row) {
    try {
        held.twins.push_back({row.fileA, row.fileB, row, 0, 0});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
void holdNoMemory() {
    held.noMemory = true;
}
const JobHost holdingHost = {holdNothing, holdCleared,  holdRow,    holdRunRow,
                             holdTwin,    holdNoMemory, holdNothing};

// The plain search on a worker of its own while this thread passes the user's stop on to it and
// shows its progress as the first part of this search's.
struct PlainRun {
    const Job* job;
    const SearchLimits* limits;
    JobControl control; // the plain search's own
    uint32_t result;
    std::atomic<uint32_t> nextShare;
    std::mutex lock;
    std::condition_variable ended;
    bool done;
};

void followPlain(PlainRun& run) {
    JobControl &outer = *run.job->control, &inner = run.control;
    if (outer.stopRequested) requestStop(inner);
    outer.progressPercent = inner.progressPercent * PlainShare / 100;
    outer.bytesDone = inner.bytesDone.load();
    outer.bytesTotal = inner.bytesTotal.load();
    outer.filesDone = inner.filesDone.load();
    outer.filesTotal = inner.filesTotal.load();
    copyText(inner.currentName, outer.currentName);
}

// Share 0 runs the search, share 1 follows it; with one worker only, the search alone.
void plainWork(void* context, uint32_t) {
    PlainRun& run = *static_cast<PlainRun*>(context);
    for (uint32_t share; (share = run.nextShare++) < 2;) {
        if (share == 0) {
            Job inner = {run.job->request, &run.control, &holdingHost};
            run.result = searchFolderWith(inner, *run.limits);
            std::lock_guard<std::mutex> hold(run.lock);
            run.done = true;
            run.ended.notify_all();
            continue;
        }
        std::unique_lock<std::mutex> waiting(run.lock);
        while (
            !run.ended.wait_for(waiting, std::chrono::milliseconds(20), [&] { return run.done; }))
            followPlain(run);
    }
}

uint32_t runPlainSearch(const Job& job, const SearchLimits& limits, WorkerPool& pool) {
    held.twins.clear();
    held.rows.clear();
    held.noMemory = false;
    PlainRun run;
    run.job = &job;
    run.limits = &limits;
    run.nextShare = 0;
    run.done = false;
    prepareJob(run.control);
    onWorkers(pool, plainWork, &run, 2);
    followPlain(run);
    return run.result;
}

// This search's own picture: the folder listed again (in the plain search's order), the chunks
// of its files, the candidate pairs and what their alignments found.
struct MovedSearch {
    const Job* job;
    TwinFolder folder;
    char prefix[TextSize];
    uint64_t* sizes;       // per place, as read; 0 for a file not read
    uint8_t* failed;       // per place, 1 when a read or open of it failed here
    uint8_t* plainRefused; // per place, 1 when the plain search could not compare it (its row)
    uint32_t* byName;      // the places in order of name
    SharedChunks index;
    std::atomic<uint32_t> nextFile;
    std::atomic<uint64_t> bytesRead;
    uint64_t folderBytes;
    uint8_t* blocks[MostWorkers];
    uint32_t* alignedPercent; // per pair, the shared share once aligned; 0 below the threshold
    std::atomic<uint64_t> nextPair;
    std::atomic<uint64_t> pairsDone;
    AlignmentSettings settings;
    uint32_t threshold;
};

// Reads the file at `place` whole into chunks; false when it could not be opened or read.
bool chunkFile(MovedSearch& search, uint32_t worker, uint32_t place) {
    char path[TextSize];
    if (!joinTexts(path, search.prefix, nameOf(search.folder, place))) return false;
    FileHandle file = fileLayer.openForReading(path, nullptr);
    if (!file) return false;
    // Two names of one file (a hard link, a symbolic link and its file) are one file, never twins:
    // the pair is told by what the names open, as the plain search tells it.
    TwinFile& listed = search.folder.files[place];
    listed.identified = fileLayer.identify(file, listed.identity, &listed.identity);
    uint8_t* block = search.blocks[worker];
    uint32_t carried = 0;
    uint64_t gear = 0, size = 0;
    bool read = true;
    for (;;) {
        int64_t got = fileLayer.readBytes(file, block + carried, BlockSize);
        if (got < 0) read = false;
        if (got <= 0) break;
        size += uint64_t(got);
        search.bytesRead += uint64_t(got);
        uint32_t count = carried + uint32_t(got);
        uint32_t left = cutChunks(search.index, place, block, carried, count, &gear, false);
        std::memmove(block, block + count - left, left);
        carried = left;
        if (search.job->control->state != Running) break;
    }
    if (read && carried) cutChunks(search.index, place, block, carried, carried, &gear, true);
    fileLayer.closeFile(file);
    search.sizes[place] = read ? size : 0;
    return read;
}

void chunkWork(void* context, uint32_t worker) {
    MovedSearch& search = *static_cast<MovedSearch*>(context);
    for (uint32_t place; (place = search.nextFile++) < search.folder.count;) {
        if (search.job->control->state != Running) return;
        const TwinFile& file = search.folder.files[place];
        if (file.uncompared != Compared || file.size == 0 || search.plainRefused[place]) continue;
        if (!chunkFile(search, worker, place)) search.failed[place] = 1;
        if (worker == 0) {
            JobControl& control = *search.job->control;
            control.bytesDone = search.bytesRead.load();
            control.progressPercent =
                PlainShare + uint32_t(uint64_t(ChunkShare) *
                                      std::min(search.bytesRead.load(), search.folderBytes) /
                                      std::max<uint64_t>(search.folderBytes, 1));
        }
    }
}

// Whether the pair's sizes and the chunk bytes it shares leave its shared content a chance to
// reach the threshold.
bool mayReach(const MovedSearch& search, const PairBytes& pair) {
    uint64_t sizeA = search.sizes[pair.pair >> 32], sizeB = search.sizes[uint32_t(pair.pair)];
    uint64_t larger = std::max(sizeA, sizeB), smaller = std::min(sizeA, sizeB);
    if (smaller == 0 || (search.folder.equalSizesOnly && sizeA != sizeB)) return false;
    const TwinFile &fileA = search.folder.files[pair.pair >> 32],
                   &fileB = search.folder.files[uint32_t(pair.pair)];
    if (fileA.identified && fileB.identified && fileA.identity == fileB.identity) return false;
    // The share is of the larger size and at most the smaller: the threshold, in bytes, rounded up.
    uint64_t wanted =
        larger / 100 * search.threshold + (larger % 100 * search.threshold + 99) / 100;
    return smaller >= wanted && pair.bytes + chunkAllowance(search.index.averageChunk) >= wanted;
}

struct CheckedFile {
    FileHandle handle;
    bool failed;
};
int64_t readChecked(void* context, uint64_t offset, uint8_t* into, uint32_t count) {
    CheckedFile& file = *static_cast<CheckedFile*>(context);
    int64_t got = fileLayer.readAt(file.handle, offset, into, count);
    if (got < 0) file.failed = true;
    return got;
}

void alignPair(MovedSearch& search, uint64_t at) {
    const uint32_t places[2] = {uint32_t(search.index.pairs[at].pair >> 32),
                                uint32_t(search.index.pairs[at].pair)};
    CheckedFile files[2] = {};
    ByteSource sources[2];
    for (int side = 0; side < 2; ++side) {
        char path[TextSize];
        if (joinTexts(path, search.prefix, nameOf(search.folder, places[side])))
            files[side].handle = fileLayer.openForReading(path, nullptr);
        if (!files[side].handle) search.failed[places[side]] = 1;
        sources[side] = {readChecked, &files[side], search.sizes[places[side]]};
    }
    if (files[0].handle && files[1].handle) {
        Alignment alignment =
            alignSources(sources[0], sources[1], search.settings, search.job->control, false);
        uint32_t percent = sharedPercent(alignment.shared, sources[0].size, sources[1].size);
        if (alignment.end == AlignmentEnd::Aligned && percent >= search.threshold)
            search.alignedPercent[at] = percent;
        for (int side = 0; side < 2; ++side)
            if (files[side].failed) search.failed[places[side]] = 1;
        releaseAlignment(alignment);
    }
    for (const CheckedFile& file : files)
        if (file.handle) fileLayer.closeFile(file.handle);
}

void alignWork(void* context, uint32_t worker) {
    MovedSearch& search = *static_cast<MovedSearch*>(context);
    for (uint64_t at; (at = search.nextPair++) < search.index.pairCount;) {
        if (search.job->control->state != Running) return;
        alignPair(search, at);
        uint64_t done = ++search.pairsDone;
        if (worker == 0) {
            JobControl& control = *search.job->control;
            control.filesDone = uint32_t(done);
            control.filesTotal = uint32_t(search.index.pairCount);
            control.progressPercent = PlainShare + ChunkShare +
                                      uint32_t(done * (100 - PlainShare - ChunkShare) /
                                               std::max<uint64_t>(search.index.pairCount, 1));
        }
    }
}

// The place of the plain search's row path `path` in this listing, or UINT32_MAX.
uint32_t placeOf(const MovedSearch& search, const uint32_t* byName, const std::string& path) {
    size_t prefixLength = textLength(search.prefix);
    if (path.compare(0, prefixLength, search.prefix) != 0) return UINT32_MAX;
    const char* name = path.c_str() + prefixLength;
    const uint32_t* end = byName + search.folder.count;
    const uint32_t* found =
        std::lower_bound(byName, end, name, [&](uint32_t place, const char* wanted) {
            return std::strcmp(nameOf(search.folder, place), wanted) < 0;
        });
    return found != end && std::strcmp(nameOf(search.folder, *found), name) == 0 ? *found
                                                                                 : UINT32_MAX;
}

bool inOrder(const HeldTwin& twin, std::pair<uint32_t, uint32_t> places) {
    return std::make_pair(twin.placeA, twin.placeB) < places;
}
bool byPlaces(const HeldTwin& one, const HeldTwin& other) {
    return std::make_pair(one.placeA, one.placeB) < std::make_pair(other.placeA, other.placeB);
}

// Orders the places by name, for the plain search's rows to be found, and marks the files it
// could not compare: they have their rows, and take part in no pair here either.
void sortByName(MovedSearch& search) {
    for (uint32_t place = 0; place < search.folder.count; ++place) search.byName[place] = place;
    std::sort(search.byName, search.byName + search.folder.count,
              [&](uint32_t one, uint32_t other) {
                  return std::strcmp(nameOf(search.folder, one), nameOf(search.folder, other)) < 0;
              });
    for (size_t row = 0; row + 1 < held.rows.size(); ++row) {
        uint32_t place = placeOf(search, search.byName, held.rows[row].first);
        if (place != UINT32_MAX) search.plainRefused[place] = 1;
    }
    for (HeldTwin& twin : held.twins) {
        twin.placeA = placeOf(search, search.byName, twin.fileA);
        twin.placeB = placeOf(search, search.byName, twin.fileB);
    }
    std::sort(held.twins.begin(), held.twins.end(), byPlaces);
}

// The plain search's twin of the places `first` < `second`, or null.
HeldTwin* plainTwin(uint32_t first, uint32_t second) {
    auto twin = std::lower_bound(held.twins.begin(), held.twins.end(),
                                 std::make_pair(first, second), inOrder);
    bool found = twin != held.twins.end() && twin->placeA == first && twin->placeB == second;
    return found ? &*twin : nullptr;
}

// The plain search's twins with the pairs the alignments made twins, in listing order, each
// with the larger of its shares; false when the memory for them could not be had.
bool mergeTwins(MovedSearch& search) {
    bool merged = true;
    try {
        std::vector<HeldTwin> found;
        for (uint64_t at = 0; at < search.index.pairCount; ++at) {
            if (!search.alignedPercent[at]) continue;
            uint32_t first = uint32_t(search.index.pairs[at].pair >> 32),
                     second = uint32_t(search.index.pairs[at].pair);
            if (HeldTwin* plain = plainTwin(first, second)) {
                plain->row.percent = std::max(plain->row.percent, search.alignedPercent[at]);
                continue;
            }
            std::string pathA = std::string(search.prefix).append(nameOf(search.folder, first));
            std::string pathB = std::string(search.prefix).append(nameOf(search.folder, second));
            TwinRow row = {nullptr,
                           nullptr,
                           search.alignedPercent[at],
                           0,
                           search.sizes[first],
                           search.sizes[second],
                           {},
                           {}};
            found.push_back({pathA, pathB, row, first, second});
        }
        held.twins.insert(held.twins.end(), found.begin(), found.end());
        std::stable_sort(held.twins.begin(), held.twins.end(), byPlaces);
    } catch (const std::bad_alloc&) {
        merged = false;
    }
    return merged;
}

// The rows: the twins, the plain search's rows of files it could not compare with a row for each
// file that failed here only, and the closing row with the plain search's figures of the sets.
uint32_t writeRows(const Job& job, const MovedSearch& search) {
    uint32_t index = 0;
    for (const HeldTwin& twin : held.twins) {
        TwinRow row = twin.row;
        row.fileA = twin.fileA.c_str();
        row.fileB = twin.fileB.c_str();
        if (writeTwinRow(job, index, row)) ++index;
        if (job.control->memoryRefused) return index;
    }
    const uint32_t twinCount = index;
    std::vector<std::string> named;
    for (size_t row = 0; row + 1 < held.rows.size(); ++row) {
        writeUncomparedRow(job, index++, held.rows[row].first.c_str(),
                           held.rows[row].second.c_str());
        named.push_back(held.rows[row].first);
    }
    for (uint32_t place = 0; place < search.folder.count; ++place) {
        std::string path = std::string(search.prefix).append(nameOf(search.folder, place));
        if (search.failed[place] && std::find(named.begin(), named.end(), path) == named.end())
            writeUncomparedRow(job, index++, path.c_str(), "Error reading file");
    }
    job.control->uncompared = index - twinCount;
    const char* copies = held.rows.empty() ? "" : held.rows.back().third.c_str();
    writeSearchClosingRow(job, index, twinCount, true, lastSearchStats().searched, copies);
    return twinCount;
}

bool obtainSearch(MovedSearch& search, uint32_t workers, uint64_t memoryBound) {
    const uint32_t count = search.folder.count;
    search.sizes = reinterpret_cast<uint64_t*>(obtainBytes(uint64_t(count) * 8));
    search.failed = obtainBytes(count);
    search.plainRefused = obtainBytes(count);
    search.byName = reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(count) * 4));
    uint64_t bytes = 0;
    for (uint32_t place = 0; place < count; ++place) bytes += search.folder.files[place].size;
    search.folderBytes = bytes;
    bool obtained = startSharedChunks(search.index, bytes, count, memoryBound) && search.sizes &&
                    search.failed && search.plainRefused && search.byName;
    for (uint32_t worker = 0; worker < workers && obtained; ++worker)
        obtained = (search.blocks[worker] =
                        obtainBytes(BlockSize + chunkBound(search.index.averageChunk))) != nullptr;
    return obtained;
}

void releaseSearch(MovedSearch& search) {
    for (uint8_t* block : search.blocks) releaseBytes(block);
    releaseBytes(search.sizes);
    releaseBytes(search.failed);
    releaseBytes(search.plainRefused);
    releaseBytes(search.byName);
    releaseSharedChunks(search.index);
    releaseBytes(search.alignedPercent);
    releaseTwinFolder(search.folder);
}

// Keeps only the candidate pairs, in place; their alignments' percentages start at 0.
// A pair of identical files, listed by the plain search at 100%, needs no alignment: a folder of
// many copies would otherwise align every pair of them.
bool keepCandidates(MovedSearch& search) {
    uint64_t kept = 0;
    for (uint64_t at = 0; at < search.index.pairCount; ++at) {
        const PairBytes& pair = search.index.pairs[at];
        const HeldTwin* plain = plainTwin(uint32_t(pair.pair >> 32), uint32_t(pair.pair));
        if (mayReach(search, pair) && !(plain && plain->row.percent == 100))
            search.index.pairs[kept++] = pair;
    }
    search.index.pairCount = kept;
    search.alignedPercent = reinterpret_cast<uint32_t*>(obtainBytes(kept * 4));
    return search.alignedPercent != nullptr;
}

// Lists, reads into chunks, counts the pairs' shared chunks and aligns the candidates; false
// when the memory could not be had. A stop leaves the pairs aligned so far.
bool findMovedTwins(MovedSearch& search, WorkerPool& pool, const SearchLimits& limits) {
    const JobRequest& request = *search.job->request;
    // The folders as the plain search lists them, so that its rows' paths name the same places.
    static SearchRoots roots; // a few texts; one search at a time
    ListingFigures figures;
    if (!gatherRoots(request, roots)) return true;
    copyText(roots.prefix, search.prefix);
    if (listRoots(request, roots, search.folder, figures) != Listed) return true;
    const uint32_t workers = pool.started;
    if (!obtainSearch(search, workers, limits.memoryBound)) return false;
    sortByName(search);
    search.job->control->bytesDone = 0;
    search.job->control->bytesTotal = search.folderBytes;
    // Each worker aligns a pair at a time, within its share of the search's bound.
    search.settings.memoryBound =
        std::min(search.settings.memoryBound, limits.memoryBound / 2 / workers);
    onWorkers(pool, chunkWork, &search);
    countSharedChunks(search.index);
    stats.chunks = std::min(search.index.chunkCount.load(), search.index.chunkRoom);
    stats.averageChunk = search.index.averageChunk;
    stats.pairsMet = search.index.pairCount;
    if (!keepCandidates(search)) return false;
    stats.candidates = search.index.pairCount;
    stats.dropped = search.index.dropped;
    onWorkers(pool, alignWork, &search);
    return true;
}

} // namespace

const MovedStats& lastMovedStats() {
    return stats;
}

uint32_t searchMovedFolderWith(const Job& job, const SearchLimits& limits,
                               const AlignmentSettings& settings) {
    stats = {};
    job.host->refreshControls();
    job.host->clearRows(*job.request);
    WorkerPool& pool = takeWorkers(limits.workers ? limits.workers : coresOfMachine());
    uint32_t plain = runPlainSearch(job, limits, pool);
    bool plainWhole = plain != FolderNotListed && !held.noMemory && !held.rows.empty() &&
                      held.rows.back().first == "End" && !job.control->stopRequested;
    auto* search = new (std::nothrow) MovedSearch{};
    bool found = search != nullptr;
    if (search && plainWhole) {
        search->job = &job;
        search->settings = settings;
        search->threshold = std::clamp(job.request->threshold, LeastThreshold, MostThreshold);
        search->folder.equalSizesOnly = job.request->mode == QuickDirMode;
        found = findMovedTwins(*search, pool, limits) && mergeTwins(*search);
    }
    giveBackWorkers(pool);
    uint32_t twins = 0;
    if (!found || held.noMemory) {
        job.host->reportNotEnoughMemory();
        writeRow(job, 0, job.control->stopRequested ? "Aborted" : "End", NotEnoughMemory, nullptr);
    } else if (plain == FolderNotListed) {
        writeSearchClosingRow(job, 0, 0, false, SearchedFiles{}, nullptr);
        twins = FolderNotListed;
    } else {
        if (!job.control->stopRequested) job.control->progressPercent = 100;
        twins = writeRows(job, *search);
    }
    if (search) releaseSearch(*search);
    delete search;
    held = {};
    job.host->finishRows();
    endJob(job);
    return twins;
}

uint32_t searchMovedFolder(const Job& job) {
    return searchMovedFolderWith(job, machineSearchLimits(), ProgramAlignment);
}

JobEntry entryFor(const JobRequest& request) {
    if (request.mode == FileMode) return request.movedBytes ? compareMovedFiles : compareFiles;
    return request.movedBytes ? searchMovedFolder : searchFolder;
}
