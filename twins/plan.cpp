// The folder search's preparation: files put in order of size so that a file's possible
// partners are one stretch of that order, the first bytes of every file that has partners read
// once into memory, and byte-identical files gathered into groups, cheapest evidence first.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "compare/differing_bytes.h"
#include "compare/engine.h"
#include "base/text.h"
#include "twins/layer.h"
#include "twins/threshold.h"

namespace {

// The first bytes held of an indexed folder: at most this much per file (or this much in all).
constexpr uint64_t IndexedStartsPerFile = 4096;
constexpr uint64_t LeastIndexedStarts = uint64_t(64) << 20;
// The rows of known percentages of groups of identical files, a byte per file each: at most this
// many bytes per file of the folder in all, since every pair of a group's file the rows miss is
// judged as any other.
constexpr uint64_t GroupRowsPerFile = 256;
// The most first bytes kept of one file: a file past about 34 GiB keeps a shorter prefix than
// its bound could use, which only leaves more of its pairs to be read.
constexpr uint64_t MostStart = UINT32_MAX;

uint32_t* obtainPlaces(uint32_t count) {
    return reinterpret_cast<uint32_t*>(fileLayer.obtainBlock(std::max(count, 1u) * 4));
}

// Files in the size order: those every pair of which is settled without it (unusable) stay out.
bool inSizeOrder(const TwinFile& file) {
    return !file.unusable;
}

uint64_t sizeAt(const TwinFolder& twins, uint32_t sorted) {
    return twins.files[twins.bySize[sorted]].size;
}

void orderBySize(TwinFolder& twins) {
    twins.sortedCount = 0;
    for (uint32_t place = 0; place < twins.count; ++place)
        if (inSizeOrder(twins.files[place])) twins.bySize[twins.sortedCount++] = place;
    std::sort(twins.bySize, twins.bySize + twins.sortedCount, [&](uint32_t a, uint32_t b) {
        return twins.files[a].size != twins.files[b].size
                   ? twins.files[a].size < twins.files[b].size
                   : a < b;
    });
}

// Whether the index may leave the file a partner. A file whose read failed while the folder was
// read may pair with any file its size allows, the index knowing too little of it; so may every
// file then, since a pair of it with such a file must be judged.
bool mayPair(const TwinFolder& twins, const TwinFile& file) {
    return twins.anyMisread || indexMayPair(twins, file);
}

// Whether the file at `sorted` may have a partner: the index and its sizes allow one.
bool hasPartner(const TwinFolder& twins, uint32_t sorted) {
    return mayPair(twins, twins.files[twins.bySize[sorted]]) &&
           sizesAllowPartner(twins, twins.bySize, twins.sortedCount, sorted);
}

// Its settling bytes: they hold the first read of every pair of the file's comparison (the
// smaller file's settling bytes are no more than its own); at most MostStart.
uint32_t wantedStart(const TwinFolder& twins, uint64_t size) {
    return uint32_t(std::min(settlingBytes(twins.threshold, size), MostStart));
}

// Gives each file with partners its share of first bytes: what it wants, but no more than an
// equal share of `memoryBound` once the wishes together exceed it. Files without partners are
// never judged and drop out of the order. Returns the bytes to obtain.
uint64_t shareStarts(TwinFolder& twins, uint32_t memoryBound) {
    uint64_t wanted = 0;
    uint32_t kept = 0;
    for (uint32_t sorted = 0; sorted < twins.sortedCount; ++sorted) {
        if (!hasPartner(twins, sorted)) continue;
        TwinFile& file = twins.files[twins.bySize[sorted]];
        file.startLength = wantedStart(twins, file.size);
        wanted += file.startLength;
        twins.bySize[kept++] = twins.bySize[sorted];
    }
    twins.sortedCount = kept;
    uint64_t share = wanted <= memoryBound || kept == 0 ? UINT64_MAX : memoryBound / kept;
    uint64_t total = 0;
    for (uint32_t sorted = 0; sorted < kept; ++sorted) {
        TwinFile& file = twins.files[twins.bySize[sorted]];
        file.startLength = uint32_t(std::min<uint64_t>(file.startLength, share));
        total += file.startLength;
    }
    return total;
}

// Reads one file's first bytes. A file that no longer opens keeps none, so that its pairs meet
// the failure in their own comparison. This is the last read of most files before their pairs
// are judged, and what it holds may settle them without another, so the size and write time are
// looked at once more after it: a file written since its first open (or meanwhile) has its row
// and no pair.
void takeStart(TwinFolder& twins, TwinFile& file, const char* path, FileHandle kept) {
    FileHandle handle = kept ? kept : openForSearch(twins, path);
    if (kept && !fileLayer.seekTo(kept, 0)) file.startLength = 0;
    if (!handle || file.startLength == 0 ||
        fileLayer.readBytes(handle, file.start, file.startLength) != int64_t(file.startLength))
        file.startLength = 0;
    Uncompared held = handle ? stampHolds(file, handle) : Compared;
    if (held == ChangedWhileCompared) {
        file.uncompared = held;
        file.unusable = true;
        file.startLength = 0;
    }
    if (handle) fileLayer.closeFile(handle);
}

// The hash of first bytes held: their length, then their words, each mixed in by a multiply. An
// equal hash is only a hint, which the comparison of the bytes confirms.
uint64_t hashStart(const uint8_t* bytes, uint32_t length) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
    for (uint32_t at = 0; at < length; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + at, std::min(8u, length - at)); // the last word may be partial
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    return hash;
}

// A file of a stretch to group: the hash of its first bytes held, and its place.
struct HeldStart {
    uint64_t hash;
    uint32_t place;
};

// The early checks' work shared among the workers: files or stretches of equal sizes taken in
// turn from `next`.
struct Preparing {
    TwinFolder* twins;
    const char* prefix;
    std::atomic<uint32_t> next;
    uint32_t stretches;              // of the block of first bytes
    HeldStart* held;                 // per place of the size order in a stretch to group
    PairReader readers[MostWorkers]; // worker 0's is the search's; the others' taken when needed
};

// The first bytes are read in stretches of the block this long, one worker to a stretch: fresh
// pages that many threads fault in side by side wait on one another's page-table locks.
constexpr uint64_t StartStretch = uint64_t(2) << 20;

// The place in the size order of the first file whose first bytes begin at or past `at`.
uint32_t firstStartFrom(const TwinFolder& twins, uint64_t at) {
    return uint32_t(std::partition_point(twins.bySize, twins.bySize + twins.sortedCount,
                                         [&](uint32_t place) {
                                             return uint64_t(twins.files[place].start -
                                                             twins.starts) < at;
                                         }) -
                    twins.bySize);
}

void startWork(void* context, uint32_t) {
    Preparing& preparing = *static_cast<Preparing*>(context);
    TwinFolder& twins = *preparing.twins;
    for (uint32_t stretch; (stretch = preparing.next++) < preparing.stretches;) {
        uint32_t end = firstStartFrom(twins, (stretch + 1) * StartStretch);
        for (uint32_t sorted = firstStartFrom(twins, stretch * StartStretch); sorted < end;
             ++sorted) {
            uint32_t place = twins.bySize[sorted];
            TwinFile& file = twins.files[place];
            if (stopAsked(twins)) file.startLength = 0; // a stop ends the walks
            if (file.startLength == 0) continue;
            char path[TextSize];
            joinTexts(path, preparing.prefix, nameOf(twins, place)); // it fitted before
            takeStart(twins, file, path, takeKept(twins, place));    // which closes it
        }
    }
}

// Holds the first bytes of every file in the order, read on every worker; without the memory,
// none (every pair that sizes allow is then judged by reading it). Returns the bytes obtained.
uint64_t takeStarts(TwinFolder& twins, Preparing& preparing, WorkerPool& pool,
                    uint32_t memoryBound) {
    uint64_t total = shareStarts(twins, memoryBound);
    twins.starts =
        total == 0 || total > BlockLimit ? nullptr : fileLayer.obtainBlock(uint32_t(total));
    uint64_t at = 0;
    for (uint32_t sorted = 0; sorted < twins.sortedCount; ++sorted) {
        TwinFile& file = twins.files[twins.bySize[sorted]];
        if (!twins.starts) file.startLength = 0;
        file.start = twins.starts + at;
        at += file.startLength;
    }
    preparing.next = 0;
    preparing.stretches = uint32_t(at / StartStretch + 1);
    onWorkers(pool, startWork, &preparing, preparing.stretches);
    uint32_t kept = 0;
    for (uint32_t sorted = 0; sorted < twins.sortedCount; ++sorted)
        if (inSizeOrder(twins.files[twins.bySize[sorted]]))
            twins.bySize[kept++] = twins.bySize[sorted];
    twins.sortedCount = kept;
    return twins.starts ? total : 0;
}

// Whether the reads of a large pair go on: up to the first chunk that differs, or a stop.
bool takeEqual(void* context, const ChunkPart& part) {
    return part.stretchCount == 0 && !stopAsked(*static_cast<const TwinFolder*>(context));
}

// Whether the files at places `a` and `b` still show their first size and write time through
// their handles; each that does not is marked, and its pairs are never judged.
bool bothHold(TwinFolder& twins, uint32_t a, uint32_t b, const OpenPair& files) {
    EachFile changed = changedWhileRead(twins, a, b, files);
    for (auto [place, moved] : {std::pair{a, changed.a}, {b, changed.b}}) {
        if (!moved) continue;
        markUncompared(twins, place, ChangedWhileCompared);
        twins.files[place].unusable = true; // its bucket is this worker's alone
    }
    return !changed.a && !changed.b;
}

// Reads the two files at places `a` and `b` (reader.pathA and reader.pathB name them), of
// `size` bytes each, to the first difference; whether they hold the same bytes. A file that fails
// to open or read, or a stop, leaves the question open, which counts as not the same; so does a
// file written while it was read.
bool readsAlike(TwinFolder& twins, uint32_t a, uint32_t b, PairReader& reader, uint64_t size) {
    OpenPair files(twins, reader);
    bool alike = files.a && files.b, inPairs = alike && size >= InPairsFrom && twins.workers > 1;
    if (inPairs)
        alike = readLargePair(twins, files.a, files.b, size, takeEqual, &twins) == AllTaken;
    // Its own reads, not the comparison's (nextRead): the first difference, not the threshold,
    // ends them, so they need not stop at the block edges where the comparison's allowance is
    // weighed.
    for (uint64_t done = 0, chunk = FirstChunk;
         !inPairs && alike && done < size && !stopAsked(twins);) {
        uint32_t count = uint32_t(std::min(chunk, size - done));
        EachFile read = readBoth(files, reader, count);
        alike = read.a && read.b && std::memcmp(reader.bufferA, reader.bufferB, count) == 0;
        done += count;
        chunk = std::min<uint64_t>(chunk * 2, BlockSize);
    }
    return alike && bothHold(twins, a, b, files) && !stopAsked(twins);
}

// Whether two files of equal size hold the same bytes: first bytes that differ say no at once,
// first bytes that are the whole file say yes, and otherwise both files are read.
bool sameBytes(TwinFolder& twins, uint32_t a, uint32_t b, const char* prefix, PairReader& reader) {
    const TwinFile& fileA = twins.files[a];
    const TwinFile& fileB = twins.files[b];
    uint32_t held = std::min(fileA.startLength, fileB.startLength);
    if (held && std::memcmp(fileA.start, fileB.start, held) != 0) return false;
    if (held == fileA.size) return true;
    if (!reader.bufferB && !obtainReader(reader)) return false; // judged as any other pair
    return joinTexts(reader.pathA, prefix, nameOf(twins, a)) &&
           joinTexts(reader.pathB, prefix, nameOf(twins, b)) &&
           readsAlike(twins, a, b, reader, fileA.size);
}

constexpr uint32_t GroupBatch = 64; // places of the size order a worker takes at once

// Whether the place of the size order lies in a stretch of three files of one size or more:
// only those are grouped. A group of two answers for no pair but its own, which its comparison
// settles as well, and reading two files of one size that differ to their first difference, then
// the pair whole, reads them twice.
bool inGroupedStretch(const TwinFolder& twins, uint32_t sorted) {
    auto equalFrom = [&](uint32_t from) { // three equal sizes from `from` on
        return from + 2 < twins.sortedCount && sizeAt(twins, from) == sizeAt(twins, from + 1) &&
               sizeAt(twins, from + 1) == sizeAt(twins, from + 2);
    };
    return equalFrom(sorted) || (sorted >= 1 && equalFrom(sorted - 1)) ||
           (sorted >= 2 && equalFrom(sorted - 2));
}

bool startsStretch(const TwinFolder& twins, uint32_t sorted) {
    return sorted == 0 || sizeAt(twins, sorted - 1) != sizeAt(twins, sorted);
}

// Hands the places of the size order out a batch at a time; `each` takes one place.
template <typename Each> void inBatches(Preparing& preparing, Each each) {
    const TwinFolder& twins = *preparing.twins;
    for (uint32_t from;
         !stopAsked(twins) && (from = preparing.next.fetch_add(GroupBatch)) < twins.sortedCount;)
        for (uint32_t sorted = from;
             sorted < std::min(from + GroupBatch, twins.sortedCount) && !stopAsked(twins); ++sorted)
            each(sorted);
}

void hashWork(void* context, uint32_t) {
    Preparing& preparing = *static_cast<Preparing*>(context);
    const TwinFolder& twins = *preparing.twins;
    inBatches(preparing, [&](uint32_t sorted) {
        uint32_t place = twins.bySize[sorted];
        const TwinFile& file = twins.files[place];
        if (inGroupedStretch(twins, sorted))
            preparing.held[sorted] = {twinsLayer.startHash(file.start, file.startLength), place};
    });
}

// Each stretch of one size to group is put in order of the hashes of its first bytes, and
// within one hash in listing order.
void sortWork(void* context, uint32_t) {
    Preparing& preparing = *static_cast<Preparing*>(context);
    const TwinFolder& twins = *preparing.twins;
    inBatches(preparing, [&](uint32_t first) {
        if (!startsStretch(twins, first) || !inGroupedStretch(twins, first)) return;
        uint32_t end = first + 1;
        while (end < twins.sortedCount && sizeAt(twins, end) == sizeAt(twins, first)) ++end;
        std::sort(preparing.held + first, preparing.held + end,
                  [](const HeldStart& a, const HeldStart& b) {
                      return a.hash != b.hash ? a.hash < b.hash : a.place < b.place;
                  });
    });
}

// Gathers the files of one size and one hash of first bytes, held from `first` on, into groups
// of byte-identical files: a file joins the first earlier file of the bucket that it is found
// identical to, so a group is named by its first listed file. Files of other hashes hold other
// first bytes, and are never compared with these.
void groupBucket(Preparing& preparing, uint32_t first, PairReader& reader) {
    TwinFolder& twins = *preparing.twins;
    const HeldStart* held = preparing.held;
    uint32_t end = first + 1;
    while (end < twins.sortedCount && sizeAt(twins, end) == sizeAt(twins, first) &&
           held[end].hash == held[first].hash)
        ++end;
    for (uint32_t later = first + 1; later < end && !stopAsked(twins); ++later) {
        uint32_t place = held[later].place;
        for (uint32_t earlier = first; earlier < later && !twins.files[place].unusable; ++earlier) {
            uint32_t other = held[earlier].place;
            if (twins.files[other].group != other || twins.files[other].unusable ||
                !sameBytes(twins, other, place, preparing.prefix, reader))
                continue;
            twins.files[place].group = other;
            break;
        }
    }
}

void groupWork(void* context, uint32_t worker) {
    Preparing& preparing = *static_cast<Preparing*>(context);
    const TwinFolder& twins = *preparing.twins;
    inBatches(preparing, [&](uint32_t sorted) {
        if (inGroupedStretch(twins, sorted) &&
            (startsStretch(twins, sorted) ||
             preparing.held[sorted - 1].hash != preparing.held[sorted].hash))
            groupBucket(preparing, sorted, preparing.readers[worker]);
    });
}

// Groups the files of each size shared by three files or more, in time linear in the files: by
// the hashes of their first bytes, then byte for byte within each hash, on every worker. Without
// the memory for the hashes, files keep their own groups and every pair is judged on its own.
void groupIdentical(TwinFolder& twins, Preparing& preparing, WorkerPool& pool) {
    preparing.held =
        reinterpret_cast<HeldStart*>(obtainBytes(uint64_t(twins.sortedCount) * sizeof(HeldStart)));
    if (!preparing.held) return;
    uint32_t batches = twins.sortedCount / GroupBatch + 1;
    for (Work stage : {hashWork, sortWork, groupWork}) {
        preparing.next = 0;
        onWorkers(pool, stage, &preparing, batches);
    }
    releaseBytes(preparing.held);
}

// The files of the size order whose partners the pairs met do not name. Without the memory for
// them every file's partners are looked for among its sizes.
void listWalked(TwinFolder& twins) {
    if (!twins.shared.metAt) return;
    twins.walkedBySize = obtainPlaces(twins.sortedCount);
    if (!twins.walkedBySize) return;
    twins.walkedCount = 0;
    for (uint32_t sorted = 0; sorted < twins.sortedCount; ++sorted)
        if (!indexNamesPartners(twins, twins.files[twins.bySize[sorted]]))
            twins.walkedBySize[twins.walkedCount++] = twins.bySize[sorted];
}

// A row of known percentages for each group of two or more, as many as the memory left under
// the bound allows: a percentage found for one member holds for every member.
void keepGroupRows(TwinFolder& twins, uint64_t memoryLeft) {
    if (twins.count == 0) return;
    memoryLeft = std::min(memoryLeft, GroupRowsPerFile * twins.count);
    uint32_t groups = 0;
    for (uint32_t place = 0; place < twins.count; ++place) {
        uint32_t group = twins.files[place].group;
        if (group != place && twins.files[group].groupRow == NoGroupRow)
            twins.files[group].groupRow = groups++;
    }
    uint64_t rows = std::min<uint64_t>(groups, memoryLeft / twins.count);
    rows = std::min<uint64_t>(rows, BlockLimit / twins.count);
    twins.groupRows = rows ? fileLayer.obtainBlock(uint32_t(rows * twins.count)) : nullptr;
    for (uint32_t place = 0; place < twins.count; ++place) {
        uint32_t row = twins.files[twins.files[place].group].groupRow;
        twins.files[place].groupRow = twins.groupRows && row < rows ? row : NoGroupRow;
    }
}

} // namespace

TwinsLayer twinsLayer = {hashStart, false};

namespace {

// Costs in bytes compared in memory: an indexed byte is read, hashed and grouped, several times
// what a comparison that reads it pays, and a read costs a few compares.
constexpr uint64_t IndexedCost = 8;
constexpr uint64_t ReadCost = 2;
constexpr uint32_t SampledPairs = 32;
constexpr uint32_t SampledBytes = 65536; // of each file of a sampled pair, at most

// The first `count` bytes of the file at `place` into `into`, through the handle the read of the
// folder keeps, which is put back at the start for it (and given up should that fail), or a
// handle of its own; false when they cannot be read.
bool sampleStart(TwinFolder& twins, const char* prefix, uint32_t place, uint8_t* into,
                 uint32_t count) {
    FileHandle kept = takeKept(twins, place), file = kept;
    char path[TextSize];
    if (!file && joinTexts(path, prefix, nameOf(twins, place))) file = openForSearch(twins, path);
    bool read = file && fileLayer.readBytes(file, into, count) == int64_t(count);
    if (kept && fileLayer.seekTo(kept, 0))
        keepOrClose(twins, place, kept);
    else if (file)
        fileLayer.closeFile(file);
    return read;
}

// The bytes of each file that the comparison of the files at `a` and `b` reads past their first
// bytes held in memory, as their first bytes (read into `bytes`) foretell: none when the share
// that differs there takes the pair past its allowance within its settling bytes, else as far as
// that share of differing bytes takes to pass it (the whole pair when they agree throughout, but
// for likely copies).
// A pair whose first bytes cannot be read is counted whole.
uint64_t farBytes(TwinFolder& twins, const char* prefix, uint32_t a, uint32_t b, uint8_t* bytes) {
    uint64_t smaller = std::min(twins.files[a].size, twins.files[b].size);
    uint64_t larger = std::max(twins.files[a].size, twins.files[b].size), allowed = 0;
    if (!allowance(twins.threshold, smaller, larger, &allowed)) return 0;
    uint64_t settling = settlingBytes(twins.threshold, smaller);
    uint32_t count = uint32_t(std::min<uint64_t>(SampledBytes, settling));
    if (!sampleStart(twins, prefix, a, bytes, count) ||
        !sampleStart(twins, prefix, b, bytes + SampledBytes, count))
        return smaller;
    uint64_t differing = countDiffering(bytes, bytes + SampledBytes, count, UINT32_MAX);
    // Files of one size alike so far are most likely copies, which the grouping of identical
    // files reads once whichever way the pairs are judged.
    if (differing == 0) return smaller == larger ? 0 : smaller;
    // Differing bytes at the sample's rate pass the allowance after allowed + 1 of them.
    double passed = std::min(double(smaller), double(allowed + 1) * count / double(differing));
    return passed <= double(settling) ? 0 : uint64_t(passed);
}

} // namespace

bool fewPairs(TwinFolder& twins, const char* prefix, const uint32_t* bySize, uint32_t sorted) {
    // A pair that falls short is settled once its first bytes differ in more places than the
    // threshold allows, at the cost of comparing them in memory, several times cheaper per byte
    // than reading, hashing and grouping. Two pointers over the size order: a file's partners
    // above it are one stretch, and each costs the settling bytes of the smaller, the file itself.
    uint64_t budget = 0, cost = 0, pairs = 0;
    for (uint32_t at = 0; at < sorted; ++at)
        budget += std::min(twins.files[bySize[at]].size, UINT64_MAX / IndexedCost / sorted);
    budget *= IndexedCost;
    auto partnersEnd = [&](uint32_t at) { // past the last file above `at` its size allows
        uint64_t size = twins.files[bySize[at]].size;
        uint64_t most = partnerSizes(twins, size).most;
        return uint32_t(
            std::partition_point(bySize + at + 1, bySize + sorted,
                                 [&](uint32_t place) { return twins.files[place].size <= most; }) -
            bySize);
    };
    for (uint32_t at = 0; at < sorted; ++at) {
        uint64_t partners = partnersEnd(at) - at - 1;
        uint64_t each = settlingBytes(twins.threshold, twins.files[bySize[at]].size);
        if (partners && each > (budget - cost) / partners) return false;
        cost += partners * each;
        pairs += partners;
    }
    // Pairs whose first bytes differ little are read far, each on its own: a sample of the pairs,
    // spread over the sizes, tells how far, and so what they would cost.
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[2 * SampledBytes]);
    if (!bytes) return false;
    uint64_t sampled = 0, far = 0;
    for (uint32_t sample = 0, last = UINT32_MAX; pairs && sample < SampledPairs; ++sample) {
        uint32_t at = uint32_t(uint64_t(sorted) * (2 * sample + 1) / (2 * SampledPairs));
        uint32_t end = partnersEnd(at);
        if (at == last || end == at + 1) continue;
        last = at;
        uint32_t other = at + 1 + uint32_t((sample * 2654435761u) % (end - at - 1));
        ++sampled;
        far += ReadCost * 2 * farBytes(twins, prefix, bySize[at], bySize[other], bytes.get());
    }
    return sampled == 0 || far / sampled <= (budget - cost) / pairs;
}

bool prepareTwins(TwinFolder& twins, const char* prefix, uint64_t memoryBound, WorkerPool& pool,
                  PairReader& reader) {
    twins.bySize = obtainPlaces(twins.count);
    if (!twins.bySize) return false;
    orderBySize(twins);
    twins.workers = pool.started;
    // On the heap: its readers hold two paths each, a few megabytes for every worker the machine
    // may have.
    std::unique_ptr<Preparing> held(new (std::nothrow) Preparing{});
    if (!held) return false;
    Preparing& preparing = *held;
    preparing.twins = &twins;
    preparing.prefix = prefix;
    preparing.readers[0] = reader;
    // Where the index rules pairs out, the few pairs left need the first bytes of few files, and
    // the rest are read as the pairs need them: a small share per file, not all memory allows.
    uint64_t startBound = std::min<uint64_t>(memoryBound, BlockLimit);
    if (twins.segment)
        startBound =
            std::min(startBound, std::max(LeastIndexedStarts, IndexedStartsPerFile * twins.count));
    uint64_t startBytes = takeStarts(twins, preparing, pool, uint32_t(startBound));
    listWalked(twins);
    closeKeptFiles(twins); // the pairs' comparisons open their own
    groupIdentical(twins, preparing, pool);
    for (uint32_t worker = 1; worker < MostWorkers; ++worker)
        releaseReader(preparing.readers[worker]);
    keepGroupRows(twins, memoryBound - startBytes);
    return true;
}

namespace {

// Two names of one file are never twins: deleting the "copy" would delete the only data.
bool oneFile(const TwinFile& a, const TwinFile& b) {
    return a.identified && b.identified && a.identity == b.identity;
}

bool stillPartners(const TwinFolder& twins, uint32_t place, uint32_t later) {
    const TwinFile& a = twins.files[place];
    const TwinFile& b = twins.files[later];
    return !oneFile(a, b) && (a.misread || b.misread || indexAllows(twins, place, later));
}

} // namespace

namespace {

// The place in `order` (`count` places in size order) of the first file of at least `least` bytes.
uint32_t firstOfSize(const TwinFolder& twins, const uint32_t* order, uint32_t count,
                     uint64_t least) {
    return uint32_t(
        std::partition_point(order, order + count,
                             [&](uint32_t other) { return twins.files[other].size < least; }) -
        order);
}

// Adds to `partners` the files after `place` among `count` places of `order` (in size order)
// whose sizes are in `range` and whose pairs with it are left; returns how many there are now.
uint32_t walkSizes(const TwinFolder& twins, uint32_t place, const uint32_t* order, uint32_t count,
                   SizeRange range, uint32_t* partners, uint32_t found, uint32_t most) {
    for (uint32_t at = firstOfSize(twins, order, count, range.least);
         at < count && twins.files[order[at]].size <= range.most && found < most; ++at) {
        uint32_t other = order[at];
        if (other > place && stillPartners(twins, place, other)) partners[found++] = other;
    }
    return found;
}

// Adds the files after `place` that the file met in the table of pair counts, in the size order
// as a walk of its sizes finds them (one within its sizes has a neighbour, this file, so only
// the index may have left it out), and, met or not, whose pairs with it are left; a file met
// that is also `walked` is left to the walk.
uint32_t addMet(const TwinFolder& twins, uint32_t place, SizeRange range, bool walked,
                uint32_t* partners, uint32_t found, uint32_t most) {
    const PairCounts& counts = twins.shared;
    for (uint32_t at = counts.metAt[place]; at < counts.metAt[place + 1] && found < most; ++at) {
        uint32_t other = counts.met[at];
        const TwinFile& file = twins.files[other];
        if (other > place && inSizeOrder(file) && mayPair(twins, file) &&
            file.size >= range.least && file.size <= range.most &&
            !(walked && !indexNamesPartners(twins, file)) && stillPartners(twins, place, other))
            partners[found++] = other;
    }
    return found;
}

} // namespace

uint32_t collectPartners(const TwinFolder& twins, uint32_t place, uint32_t* partners,
                         uint32_t most) {
    const TwinFile& file = twins.files[place];
    if (file.unusable || !mayPair(twins, file)) return 0;
    SizeRange range = partnerSizes(twins, file.size);
    uint32_t found = 0;
    if (twins.walkedBySize) {
        // The pairs met, and for a file they do not name all partners of, the few files of its
        // sizes they do not name all partners of either: no other file can be its twin.
        bool walked = !indexNamesPartners(twins, file);
        found = addMet(twins, place, range, walked, partners, 0, most);
        if (walked)
            found = walkSizes(twins, place, twins.walkedBySize, twins.walkedCount, range, partners,
                              found, most);
    } else {
        found = walkSizes(twins, place, twins.bySize, twins.sortedCount, range, partners, 0, most);
    }
    std::sort(partners, partners + found);
    return found;
}
