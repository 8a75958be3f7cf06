// The folder search for twins: every unordered pair of non-empty files of one folder, in listing
// order, and a row for each pair that reaches the similarity threshold. The rows, their order
// and the stops are those of comparing every pair in full. The folder is listed once and read
// once (reading.cpp, index.cpp), and each pair the sizes and the index leave is settled by the
// cheapest stage that can (pairs.cpp), on every core; the rows are written in order by this thread.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "compare/engine.h"
#include "base/size_text.h"
#include "base/text.h"
#include "files/folder_walk.h"
#include "twins/copy_sets.h"
#include "twins/index.h"
#include "twins/roots.h"
#include "twins/search.h"
#include "twins/twins.h"

namespace {

constexpr uint32_t ReadingShare = 50; // of the progress strip, for the read of the folder
// Outer files judged ahead of the rows: at least this many per worker, and as many as fit
// AheadBytes (and a sixteenth of the search's memory bound), since each holds room for a twin
// with every other file. A folder of up to about 1,400 files is then judged without ever waiting
// for its rows to be written: with only a few files ahead per worker, the workers wait whenever
// the thread writing the rows is busy judging.
constexpr uint32_t AheadPerWorker = 4;
constexpr uint64_t AheadBytes = uint64_t(16) << 20;
// The most outer files a worker takes at once: most files have no partner left and are judged in
// less time than a turn of the lock takes when every core wants it.
constexpr uint32_t ClaimedAtOnce = 4;
// An outer file with this many partners has its partners' differences against it recorded as its
// pairs are read whole: near copies of one another are then judged from the records.
constexpr uint32_t PivotFrom = 4;
// The records may take this share of the search's memory bound.
constexpr uint64_t PivotShare = 8;

CopySets copies;   // the sets of identical files the rows have named so far; one search at a time
SearchRoots roots; // the folders searched
ListingFigures figures;
SearchStats stats;

// How the read of the folder went: indexed, or why not.
void noteReading(const TwinFolder& twins, const SearchLimits& limits, uint64_t indexBytes) {
    stats.files = twins.count;
    stats.memoryBound = limits.memoryBound;
    stats.countsBytes = indexBytes;
    // A file is alone when no other file's size allows it a partner.
    bool anyPair = std::any_of(twins.files, twins.files + twins.count,
                               [](const TwinFile& file) { return !file.unusable && !file.alone; });
    if (twins.count < 2)
        stats.route = FewerThanTwo;
    else if (!anyPair)
        stats.route = NoPairs;
    else if (twins.segment)
        stats.route = Indexed;
    else if (twins.judgedFirst)
        stats.route = JudgedFirst;
    else
        stats.route = segmentFor(twins.threshold) == 0 ? BelowIndex : IndexRefused;
}

// One outer file's twins, kept from its judging until its rows are written.
struct Judged {
    uint32_t done;   // its place + 1 once judged; guarded by Walk::lock
    uint32_t twins;  // how many of `found` hold twins
    bool cut;        // a stop ended its pairs: its rows are the search's last
    uint32_t* found; // per twin, the partner's place and the percentage
};

struct Walk {
    const Job* job;
    TwinFolder* twins;
    const char* prefix;
    uint32_t workers, ahead; // `ahead` outer files may be judged before their rows are written
    Judged* judged;          // `ahead` of them, by place modulo `ahead`
    uint8_t* partnered;      // per outer file, whether any pair of it is left to judge; or null
    uint8_t* matched; // with uniqueOnly, per file, whether a twin in the reference was written
    std::atomic<uint32_t> nextSeen; // the next outer file whose partners are to be found
    PairReader readers[MostWorkers];
    uint32_t* partners[MostWorkers];
    std::mutex lock;
    std::condition_variable moved;      // room to judge ahead of the rows, or the end: for workers
    std::condition_variable nextJudged; // the next file to write is judged: for worker 0
    uint32_t claimed;                   // outer files taken by a worker
    uint32_t written;                   // outer files whose rows are written
    bool ended;                         // no more rows will be written
    uint32_t twinCount;
    char rowA[TextSize]; // the paths of the twin row being written
    char rowB[TextSize];
};

uint32_t judgedAhead(uint32_t files, uint32_t workers, uint64_t memoryBound) {
    uint64_t least = uint64_t(workers) * AheadPerWorker;
    uint64_t fit = std::min(AheadBytes, memoryBound / 16) / (uint64_t(std::max(files, 1u)) * 8);
    return uint32_t(std::clamp<uint64_t>(fit, least, std::max<uint64_t>(files, least)));
}

bool inReference(uint32_t place) {
    return roots.reference && place < roots.first[1];
}

// Whether the pair of places `first` < `second` is one the request lists: with a reference, not
// two of its files (unless asked for), and when only the files with no twin in it are wanted,
// nothing but a reference file (always `first`, as the reference is listed first) with another.
bool pairWanted(const JobRequest& request, uint32_t first, uint32_t second) {
    if (request.uniqueOnly) return inReference(first) && !inReference(second);
    return request.withinReference || !inReference(first) || !inReference(second);
}

void judgeOuter(Walk& walk, uint32_t worker, uint32_t place) {
    TwinFolder& twins = *walk.twins;
    Judged& judged = walk.judged[place % walk.ahead];
    PairReader& reader = walk.readers[worker];
    judged.twins = 0;
    judged.cut = false;
    joinTexts(reader.pathA, walk.prefix, nameOf(twins, place));
    uint32_t partners = collectPartners(twins, place, walk.partners[worker]);
    reader.pivoting = partners >= PivotFrom;
    for (uint32_t next = 0; next < partners; ++next) {
        if (stopAsked(twins)) {
            judged.cut = true;
            break;
        }
        uint32_t other = walk.partners[worker][next];
        // Should the listing name a file twice, a file is still never paired with itself.
        if (std::strcmp(nameOf(twins, other), nameOf(twins, place)) == 0) continue;
        if (!pairWanted(*walk.job->request, place, other)) continue;
        joinTexts(reader.pathB, walk.prefix, nameOf(twins, other));
        PairVerdict verdict = judgePair(twins, place, other, reader);
        if (!verdict.whole) {
            judged.cut = true; // the stop came in this pair: it is the last, and is not listed
            break;
        }
        if (verdict.percent >= twins.threshold) {
            judged.found[2 * judged.twins] = other;
            judged.found[2 * judged.twins++ + 1] = verdict.percent;
        }
    }
    closeOuter(reader);
}

// What the sets are told of the file at `path`. Whether it is a symbolic link is asked of the
// path once it is in a set, since a listing on Windows need not tell: under Wine a link made on
// the Unix side lists as the file it names, and where the volume's serial is 0 the two have no
// identity to tell them one.
CopyFile copyFileOf(TwinFile& file, const char* path) {
    if (!file.linkAsked) file.isLink = file.isLink || fileLayer.namesLink(path);
    file.linkAsked = true;
    return {file.identity, file.identified, file.isLink, file.timed ? file.written : 0};
}

// The twin row of the pair at places `place` and `other` (walk.rowA and walk.rowB name them),
// with their sizes and, for identical files, their set; counted only once the host keeps it.
void writeTwinOf(Walk& walk, uint32_t place, uint32_t other, uint32_t percent) {
    TwinFile &fileA = walk.twins->files[place], &fileB = walk.twins->files[other];
    if (walk.matched) {
        walk.matched[other] = 1; // the file has a twin in the reference: it is no row of its own
        return;
    }
    TwinRow row = {walk.rowA, walk.rowB, percent, 0, fileA.size, fileB.size, {}, {}};
    if (identicalPair(percent, row.sizeA, row.sizeB))
        row.copySet = joinCopies(copies, place, other, row.sizeA, copyFileOf(fileA, walk.rowA),
                                 copyFileOf(fileB, walk.rowB), &row.nameA, &row.nameB);
    row.nameA.inReference = inReference(place);
    row.nameB.inReference = inReference(other);
    if (writeTwinRow(*walk.job, walk.twinCount, row)) ++walk.twinCount;
}

// Writes one outer file's rows; false when they end the search. A stop that came while its
// pairs were judged ends it after them; a stop as a row is written, at once. A file seen to
// change while it was read, in this pair or any other judged by now, has no twin from then on.
bool writeOuter(Walk& walk, uint32_t place) {
    TwinFolder& twins = *walk.twins;
    const Judged& judged = walk.judged[place % walk.ahead];
    copyText(nameOf(twins, place), twins.control->currentName);
    joinTexts(walk.rowA, walk.prefix, nameOf(twins, place));
    for (uint32_t twin = 0; twin < judged.twins; ++twin) {
        uint32_t other = judged.found[2 * twin];
        if (seenChanging(twins, place) || seenChanging(twins, other)) continue;
        joinTexts(walk.rowB, walk.prefix, nameOf(twins, other));
        writeTwinOf(walk, place, other, judged.found[2 * twin + 1]);
        if (!judged.cut && stopAsked(twins)) return false;
    }
    twins.control->filesDone = place + 1;
    twins.control->filesTotal = twins.count;
    // Pairs judged first follow the first opens at once: the strip goes on from where they left it.
    uint32_t from = twins.judgedFirst ? SizingShare : ReadingShare;
    twins.control->progressPercent =
        from + uint32_t(uint64_t(place + 1) * (100 - from) / twins.count);
    return !judged.cut;
}

// Marks judged, with no twins, the outer files from the next to claim on that have no pair left
// to judge, as far as the room ahead of the rows allows; the lock is held.
void passPartnerless(Walk& walk) {
    bool next = false;
    for (; walk.partnered && walk.claimed < walk.twins->count && !walk.partnered[walk.claimed] &&
           walk.claimed < walk.written + walk.ahead;
         ++walk.claimed) {
        Judged& judged = walk.judged[walk.claimed % walk.ahead];
        judged.twins = 0;
        judged.cut = false;
        judged.done = walk.claimed + 1;
        next = next || walk.claimed == walk.written;
    }
    if (next) walk.nextJudged.notify_one();
}

// Takes the next outer files to judge, `*count` from `*first`, when the rows are not too far
// behind for them all; the lock is held. Few files left are shared out one at a time, so that
// every worker still has one. True when it took files or passed some without a pair.
bool claim(Walk& walk, uint32_t* first, uint32_t* count) {
    if (walk.ended || stopAsked(*walk.twins)) return false;
    uint32_t passed = walk.claimed;
    passPartnerless(walk);
    uint32_t left = walk.twins->count - walk.claimed;
    uint32_t wanted = std::clamp(left / (2 * walk.workers), 1u, ClaimedAtOnce);
    *first = walk.claimed;
    *count = 0;
    if (left == 0 || walk.claimed + wanted > walk.written + walk.ahead)
        return walk.claimed != passed;
    *count = wanted;
    walk.claimed += wanted;
    return true;
}

// Finds, on every worker and without the lock, which outer files have any pair left to judge:
// most files of a large folder have none, and pass through the walk at no cost.
void findPartnered(void* context, uint32_t worker) {
    Walk& walk = *static_cast<Walk*>(context);
    if (!walk.partners[worker]) return;
    for (uint32_t place; (place = walk.nextSeen++) < walk.twins->count;)
        walk.partnered[place] = collectPartners(*walk.twins, place, walk.partners[worker], 1) > 0;
}

void judgeClaimed(Walk& walk, uint32_t worker, uint32_t first, uint32_t count,
                  std::unique_lock<std::mutex>& held) {
    if (count == 0) return;
    held.unlock();
    for (uint32_t place = first; place < first + count; ++place) judgeOuter(walk, worker, place);
    held.lock();
    for (uint32_t place = first; place < first + count; ++place)
        walk.judged[place % walk.ahead].done = place + 1;
    if (walk.written >= first && walk.written < first + count) walk.nextJudged.notify_one();
}

// Whether a waiting worker would find a file with pairs to judge, and room for its claim.
bool claimWaits(const Walk& walk) {
    return walk.claimed < walk.twins->count && (!walk.partnered || walk.partnered[walk.claimed]) &&
           walk.written + walk.ahead >= walk.claimed + ClaimedAtOnce;
}

void endWalks(Walk& walk) {
    walk.ended = true;
    walk.moved.notify_all();
}

// Worker 0 writes the rows in listing order, judging itself whenever it can. Each file written
// makes room for one more ahead: a waiting worker is called once there is room for its claim
// and a file with pairs to take; worker 0 passes the files without pairs itself.
void writeInOrder(Walk& walk) {
    std::unique_lock<std::mutex> held(walk.lock);
    uint32_t first, count;
    while (!walk.ended && walk.written < walk.twins->count) {
        if (walk.judged[walk.written % walk.ahead].done == walk.written + 1) {
            held.unlock();
            bool goOn = writeOuter(walk, walk.written);
            held.lock();
            ++walk.written;
            if (!goOn) endWalks(walk);
            if (claimWaits(walk)) walk.moved.notify_one();
        } else if (claim(walk, &first, &count)) {
            judgeClaimed(walk, 0, first, count, held);
        } else if (stopAsked(*walk.twins) && walk.claimed == walk.written) {
            endWalks(walk); // the next file was never taken: the walks end before it
        } else {
            walk.nextJudged.wait(held);
        }
    }
    endWalks(walk); // a worker may still wait for room that the last files never left
}

void judgeWork(void* context, uint32_t worker) {
    Walk& walk = *static_cast<Walk*>(context);
    if (worker == 0) return writeInOrder(walk);
    if (!walk.readers[worker].bufferB || !walk.partners[worker]) return;
    std::unique_lock<std::mutex> held(walk.lock);
    for (uint32_t first, count;;) {
        if (claim(walk, &first, &count)) {
            judgeClaimed(walk, worker, first, count, held);
            continue;
        }
        if (walk.ended || stopAsked(*walk.twins) || walk.claimed == walk.twins->count) return;
        walk.moved.wait(held);
    }
}

// Each worker's partner list and comparison blocks (worker 0 has the search's own, `lead`'s); a
// worker without them sits the walk out.
void obtainWorkerBlocks(Walk& walk, const PairReader& lead) {
    walk.readers[0] = lead;
    for (uint32_t worker = 0; worker < walk.workers; ++worker) {
        walk.partners[worker] =
            reinterpret_cast<uint32_t*>(obtainBytes(uint64_t(walk.twins->count) * 4));
        if (worker) obtainReader(walk.readers[worker]);
    }
}

void releaseWorkerBlocks(Walk& walk) {
    for (uint32_t worker = 0; worker < walk.workers; ++worker) {
        releaseBytes(walk.partners[worker]);
        if (worker) releaseReader(walk.readers[worker]);
    }
}

// The walks over every counted file; false when not even worker 0's bookkeeping can be had.
// The walk is on the heap: its readers hold two paths each, a few megabytes for every worker
// the machine may have.
bool pairAllFiles(const Job& job, TwinFolder& twins, const char* prefix, WorkerPool& pool,
                  const PairReader& lead, uint64_t memoryBound, uint8_t* matched,
                  uint32_t* twinCount) {
    std::unique_ptr<Walk> held(new (std::nothrow) Walk{});
    if (!held) return false;
    Walk& walk = *held;
    uint32_t workers = pool.started;
    walk.job = &job;
    walk.twins = &twins;
    walk.prefix = prefix;
    walk.matched = matched;
    walk.workers = workers;
    walk.ahead = judgedAhead(twins.count, workers, memoryBound);
    walk.claimed = walk.written = walk.twinCount = 0;
    walk.ended = false;
    walk.judged = reinterpret_cast<Judged*>(obtainBytes(uint64_t(walk.ahead) * sizeof(Judged)));
    uint8_t* found = obtainBytes(uint64_t(walk.ahead) * twins.count * 8);
    obtainWorkerBlocks(walk, lead);
    bool ready = walk.judged && found && walk.partners[0];
    for (uint32_t slot = 0; ready && slot < walk.ahead; ++slot)
        walk.judged[slot].found =
            reinterpret_cast<uint32_t*>(found) + uint64_t(slot) * twins.count * 2;
    walk.partnered = ready ? obtainBytes(twins.count) : nullptr;
    if (ready) obtainPivotDiffs(twins, memoryBound / PivotShare); // without it, pairs are read
    walk.nextSeen = 0;
    if (walk.partnered) onWorkers(pool, findPartnered, &walk, twins.count);
    if (ready) onWorkers(pool, judgeWork, &walk);
    releaseBytes(walk.partnered);
    releasePivotDiffs(twins);
    releaseWorkerBlocks(walk);
    releaseBytes(found);
    releaseBytes(walk.judged);
    *twinCount = walk.twinCount;
    return ready;
}

const char* reasonFor(Uncompared why) {
    switch (why) {
    case PathTooLong: return "Path too long";
    case NotOpened: return "Error opening file";
    case NotRead: return "Error reading file";
    case SizeRefused: return "Size cannot be compared";
    case NotExamined: return "Error examining file";
    case ChangedWhileCompared: return "Changed while compared";
    case OpenedOther: return "Name opens another file";
    case SubfolderNotListed: return "Could not be listed";
    default: return "";
    }
}

// A row for each file that could not be compared, in listing order, after the twins.
uint32_t writeUncomparedRows(const Job& job, const TwinFolder& twins, const char* prefix,
                             uint32_t index) {
    uint32_t written = 0;
    for (uint32_t place = 0; place < twins.count; ++place) {
        Uncompared why = twins.files[place].uncompared;
        if (why == Compared) continue;
        char path[TextSize];
        if (!joinTexts(path, prefix, nameOf(twins, place))) copyText(nameOf(twins, place), path);
        writeUncomparedRow(job, index + written++, path, reasonFor(why));
    }
    return written;
}

// With uniqueOnly, a row for each compared file of the other folders that has no twin in the
// reference (its path and its size in bytes), after the rows of files that could not be
// compared; `*bytes` sums their sizes. A stopped search lists none: a file not yet paired with
// every reference file may still have its twin there.
uint32_t writeUniqueRows(const Job& job, const TwinFolder& twins, const char* prefix,
                         const uint8_t* matched, uint32_t index, uint64_t* bytes) {
    uint32_t written = 0;
    uint32_t others = roots.reference ? roots.first[1] : 0; // the first file of another folder
    for (uint32_t place = others; !stopAsked(twins) && place < twins.count; ++place) {
        const TwinFile& file = twins.files[place];
        if (matched[place] || file.uncompared != Compared || seenChanging(twins, place)) continue;
        char path[TextSize], size[24];
        if (!joinTexts(path, prefix, nameOf(twins, place))) copyText(nameOf(twins, place), path);
        formatDecimal(file.size, size);
        if (!writeRow(job, index + written, path, size, nullptr)) break;
        ++written;
        *bytes += file.size;
    }
    return written;
}

// Lists the folders, reads them and pairs their files through `lead` (worker 0's reader);
// Listed, NotListed (only the closing row follows) or NoMemory when not even the bookkeeping
// fits. With uniqueOnly, `*twinCount` counts the files with no twin in the reference, whose
// bytes are `*uniqueBytes`.
ListingOutcome searchListed(const Job& job, TwinFolder& twins, const SearchLimits& limits,
                            WorkerPool& pool, PairReader& lead, uint32_t* twinCount,
                            uint64_t* uniqueBytes) {
    const JobRequest& request = *job.request;
    if (!gatherRoots(request, roots)) return NotListed;
    const char* prefix = roots.prefix;
    ListingOutcome listed = listRoots(request, roots, twins, figures);
    stats.filesMet = figures.files + figures.leftOut;
    stats.leftOut = figures.leftOut;
    if (listed != Listed) return listed;
    if (!startCopySets(copies, twins.count)) return NoMemory;
    uint64_t indexBytes = 0;
    if (!readFolder(twins, prefix, limits, pool, limits.memoryBound / 2, ReadingShare, lead.bufferA,
                    &indexBytes) ||
        !prepareTwins(twins, prefix, limits.memoryBound - std::min(indexBytes, limits.memoryBound),
                      pool, lead))
        return NoMemory;
    noteReading(twins, limits, indexBytes);
    std::unique_ptr<uint8_t, void (*)(void*)> matched(nullptr, releaseBytes);
    if (request.uniqueOnly) {
        matched.reset(obtainBytes(twins.count));
        if (!matched) return NoMemory;
    }
    if (!stopAsked(twins) &&
        !pairAllFiles(job, twins, prefix, pool, lead, limits.memoryBound, matched.get(), twinCount))
        return NoMemory;
    stats.tableFilled = twins.shared.overflowed;
    job.control->uncompared = writeUncomparedRows(job, twins, prefix, *twinCount);
    if (matched)
        *twinCount = writeUniqueRows(job, twins, prefix, matched.get(), job.control->uncompared,
                                     uniqueBytes);
    return Listed;
}

// A search that cannot have the memory it needs lists nothing: what it found before is no
// answer for the folder, and its sets would be cut at a row that memory chose. The rows it wrote
// go, the user is told, and the closing row, the only one, says "Not enough memory" (with the
// twins the list had taken, should it have taken any) rather than "Aborted": nobody pressed
// Abort. It has no figures of sets, since it lists none.
void listNothing(const Job& job, uint32_t twinCount) {
    if (job.control->memoryRefused) job.host->clearRows(*job.request);
    job.host->reportNotEnoughMemory();
    job.control->uncompared = 0;
    char said[TextSize];
    copyText(NotEnoughMemory, said);
    if (twinCount) {
        char count[12];
        formatDecimal(twinCount, count);
        appendText(appendText(appendText(said, ": "), count), " twins found, none listed");
    }
    writeRow(job, 0, job.control->stopRequested ? "Aborted" : "End", said, nullptr);
}

// With filters, the files searched and those left out after the closing row's other figures.
void appendFilterFigures(const JobRequest& request, char* text) {
    if (!filtering(request)) return;
    char number[32];
    if (text[0]) appendText(text, "; ");
    formatGrouped(figures.files, number);
    appendText(appendText(text, number),
               figures.files == 1 ? " file searched; " : " files searched; ");
    formatGrouped(figures.leftOut, number);
    appendText(appendText(text, number), " left out by the filters");
}

// The closing row of a search for the files with no twin in the reference: how many, and what
// they take ("5.5 KB in 2 files", which the window also shows beside Start).
void writeUniqueClosingRow(const Job& job, uint32_t index, uint32_t count, uint64_t bytes) {
    char found[TextSize], figuresText[TextSize], number[32];
    formatGrouped(count, number);
    copyText(number, found);
    appendText(found, count == 1 ? " file with no twin in the reference"
                                 : " files with no twin in the reference");
    formatSize(bytes, figuresText);
    appendText(appendText(appendText(figuresText, " in "), number),
               count == 1 ? " file" : " files");
    appendFilterFigures(*job.request, figuresText);
    writeRow(job, index, job.control->stopRequested ? "Aborted" : "End", found, figuresText);
}

} // namespace

void writeUncomparedRow(const Job& job, uint32_t index, const char* path, const char* reason) {
    writeRow(job, index, path, reason, nullptr);
}

// A folder that cannot be listed must not read like a folder without twins.
void writeSearchClosingRow(const Job& job, uint32_t index, uint32_t twinCount, bool listed,
                           const SearchedFiles& searched, const char* copiesFound) {
    char found[TextSize], number[24], size[SizeTextSize];
    formatGrouped(searched.files, found);
    appendText(found, searched.files == 1 ? " file, " : " files, ");
    formatSize(searched.bytes, size);
    appendText(appendText(found, size), " searched; ");
    formatDecimal(twinCount, number);
    appendText(appendText(found, number), " twins found");
    char figuresText[TextSize];
    figuresText[0] = '\0';
    if (listed) appendFilterFigures(*job.request, appendText(figuresText, copiesFound));
    writeRow(job, index, job.control->stopRequested ? "Aborted" : "End",
             listed ? found : "Error listing folder", listed ? figuresText : nullptr);
}

SearchLimits machineSearchLimits() {
    // A quarter of the machine, and in a 32-bit process no more than its 2 GiB address space
    // leaves room for in a few large blocks.
    uint64_t physical = fileLayer.physicalMemory();
    uint64_t most = sizeof(void*) == 4 ? uint64_t(512) << 20 : uint64_t(16) << 30;
    uint64_t bound = physical ? physical / 4 : uint64_t(256) << 20;
    return {std::clamp<uint64_t>(bound, uint64_t(64) << 20, most), 0, 0, 0};
}

const SearchStats& lastSearchStats() {
    return stats;
}

uint32_t searchFolderWith(const Job& job, const SearchLimits& limits) {
    stats = {};
    job.host->refreshControls();
    job.host->clearRows(*job.request);
    PairReader lead = {};
    TwinFolder twins = {};
    // The front ends take LeastThreshold to MostThreshold only (readThreshold): a request from
    // elsewhere is held to that range here, so that no stage needs a case of its own outside it.
    twins.threshold = std::clamp(job.request->threshold, LeastThreshold, MostThreshold);
    twins.equalSizesOnly = job.request->mode == QuickDirMode;
    twins.control = job.control;
    uint32_t twinCount = 0;
    uint64_t uniqueBytes = 0;
    figures = {};
    // One set of workers serves every stage of the search.
    WorkerPool& pool = takeWorkers(limits.workers ? limits.workers : coresOfMachine());
    ListingOutcome listed =
        obtainReader(lead) ? searchListed(job, twins, limits, pool, lead, &twinCount, &uniqueBytes)
                           : NoMemory;
    giveBackWorkers(pool);
    const SearchedFiles searched = {twins.filesSearched, twins.bytesSearched};
    stats.searched = searched;
    releaseTwinFolder(twins);
    releaseReader(lead);
    char copiesFound[TextSize];
    describeCopies(copies, copiesFound);
    releaseCopySets(copies);
    uint32_t closingAt = twinCount + job.control->uncompared;
    if (listed == Listed && !job.control->memoryRefused && job.request->uniqueOnly)
        writeUniqueClosingRow(job, closingAt, twinCount, uniqueBytes);
    else if (listed != NoMemory && !job.control->memoryRefused)
        writeSearchClosingRow(job, closingAt, twinCount, listed == Listed, searched, copiesFound);
    bool noMemory = listed == NoMemory || job.control->memoryRefused; // the closing row's too
    if (noMemory) listNothing(job, twinCount);
    job.host->finishRows();
    endJob(job);
    if (noMemory) return 0;
    return listed == Listed ? twinCount : FolderNotListed;
}

uint32_t searchFolder(const Job& job) {
    return searchFolderWith(job, machineSearchLimits());
}
